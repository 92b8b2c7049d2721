#!/usr/bin/env python3
"""Writes the seed corpus of both fuzz targets: one file per protocol case,
laid out as the targets decode their input. Run it again after changing
a target's input layout."""
import functools
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ACK, NAK = 0x06, 0x15
NO_PORT_FAULT = 0x0F


def bcc(data):
    return functools.reduce(lambda a, b: a ^ b, data, 0)


def reply(payload):
    body = bytes([0x01, 0x50, 0x02]) + bytes(payload) + bytes([0x03])
    return body + bytes([bcc(body)])


def command(cmd, payload=b""):
    body = bytes([0x04, 0x50, 0x02, cmd]) + payload + bytes([0x03])
    return body + bytes([bcc(body)])


def burst(delay, data, paced=True):
    return bytes([delay, (0x80 if paced else 0) | len(data)]) + bytes(data)


def answer(*bursts):
    return bytes([len(bursts)]) + b"".join(bursts)


def spoiled(frame):
    return frame[:-1] + bytes([frame[-1] ^ 0xFF])


STATUS = reply(b"F\x000\x03\x00")
PURGE = reply(b"D0")
ONE_BILL = reply(b"w0000000")
DISPENSE = reply(b"E05050000")
BOTH = reply(b"V0505030300000000")

# choice (0 status .. 6 both, 7 ReadPort), two counts, port fault, answers.
DRIVER = {
    "status-good": [0, 0, 0, NO_PORT_FAULT, answer(burst(1, [ACK]), burst(2, STATUS)), answer()],
    "purge-good": [1, 0, 0, NO_PORT_FAULT, answer(burst(1, [ACK]), burst(2, PURGE)), answer()],
    "nak-then-good": [4, 5, 0, NO_PORT_FAULT, answer(burst(1, [NAK])),
                      answer(burst(1, [ACK]), burst(2, DISPENSE)), answer()],
    "nak-three-times": [5, 7, 0, NO_PORT_FAULT, answer(burst(1, [NAK])), answer(burst(1, [NAK])),
                        answer(burst(1, [NAK]))],
    "bad-bcc-then-good": [2, 0, 0, NO_PORT_FAULT, answer(burst(1, [ACK]), burst(2, spoiled(ONE_BILL))),
                          answer(burst(2, ONE_BILL)), answer()],
    "bad-bcc-then-silence": [3, 0, 0, NO_PORT_FAULT, answer(burst(1, [ACK]), burst(2, spoiled(ONE_BILL))),
                             answer()],
    "silent-after-ack": [1, 0, 0, NO_PORT_FAULT, answer(burst(1, [ACK]))],
    "odd-first-byte": [0, 0, 0, NO_PORT_FAULT, answer(burst(1, [0x1B]))],
    "split-reply": [6, 12, 7, NO_PORT_FAULT,
                    answer(burst(1, [ACK]), burst(2, BOTH[:10]), burst(70, BOTH[10:])), answer()],
    "short-reply-at-deadline": [0, 0, 0, NO_PORT_FAULT, answer(burst(1, [ACK]), burst(2, reply(b"F0"))),
                                answer()],
    "trailing-bytes": [0, 0, 0, NO_PORT_FAULT, answer(burst(1, [ACK]), burst(2, STATUS + b"\xAA\x55")),
                       answer(burst(10, b"\x01\x02\x03"))],
    "reply-after-61s": [0, 0, 0, NO_PORT_FAULT, answer(burst(1, [ACK]), burst(128 + 62, STATUS)), answer()],
    "read-port": [7, 0, 0, NO_PORT_FAULT],
    "write-fails": [0, 0, 0, 7, answer(burst(1, [ACK]))],
    "short-write": [4, 1, 0, 9 | (3 << 4), answer(burst(1, [ACK]))],
    "count-rejected": [6, 0, 0, NO_PORT_FAULT],
}

# pacing/reply sends/rejects, upper notes, seed, one code per fault kind,
# then chunks: step (pause), length (high bit: unprompted noise), bytes.
NO_FAULTS = bytes(8)


def chunk(pause, data, unprompted=False):
    return bytes([pause, (0x80 if unprompted else 0) | len(data)]) + bytes(data)


DEVICE = {
    "status-ack": [0x07, 5, 1, NO_FAULTS, chunk(0, command(0x46)), chunk(30, [ACK])],
    "dispense-nak-reply": [0x07, 5, 1, NO_FAULTS, chunk(0, command(0x45, b"05")), chunk(30, [NAK]),
                           chunk(30, [NAK]), chunk(30, [ACK])],
    "both-dispense": [0x0F, 3, 9, NO_FAULTS, chunk(0, command(0x56, b"1207")), chunk(40, [ACK])],
    "bad-frame": [0x01, 5, 1, NO_FAULTS, chunk(0, spoiled(command(0x44))), chunk(5, command(0x44)),
                  chunk(10, [ACK])],
    "every-fault": [0x07, 5, 1, bytes([1, 0x1D, 2, 3, 0x51, 0x22, 0x41, 0xA5]), chunk(0, command(0x77)),
                    chunk(20, [NAK]), chunk(20, [NAK]), chunk(20, command(0x76)), chunk(20, [ACK]),
                    chunk(0, b"\x99\x98", unprompted=True)],
    "split-frame-gap": [0x07, 5, 1, NO_FAULTS, chunk(0, command(0x55, b"60")[:4]),
                        chunk(0x80 | 10, command(0x55, b"60")[4:])],
    "unknown-command": [0x07, 5, 1, NO_FAULTS, chunk(0, command(0x5A)), chunk(10, [ACK])],
}


def write(target, cases):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for name, parts in cases.items():
        data = b"".join(p if isinstance(p, bytes) else bytes([p]) for p in parts)
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


write("driver_stream", DRIVER)
write("device_host_bytes", DEVICE)
