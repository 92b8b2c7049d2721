#!/usr/bin/env python3
"""Plugs a USB serial adapter of the guest out or in through QEMU's QMP socket.

    qmp.py SOCKET unplug DEVICE_ID
    qmp.py SOCKET plug DEVICE_ID BUS CHARDEV SERIAL_NUMBER

"unplug" returns once QEMU reports the device deleted (the guest has let
it go), within a deadline; "plug" once QEMU has added it.
"""
import json
import socket
import sys
import time

DEADLINE_SECONDS = 20


class Qmp:
    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(DEADLINE_SECONDS)
        self.sock.connect(path)
        self.lines = self.sock.makefile("r")
        self.events = []  # events that came while a command's answer was awaited
        self.receive()  # the greeting
        self.execute("qmp_capabilities")

    def receive(self):
        line = self.lines.readline()
        if not line:
            raise SystemExit("qmp.py: QEMU closed its QMP socket")
        return json.loads(line)

    def execute(self, command, **arguments):
        self.sock.sendall(json.dumps({"execute": command, "arguments": arguments}).encode() + b"\n")
        while True:
            message = self.receive()
            if "error" in message:
                raise SystemExit(f"qmp.py: {command} failed: {message['error'].get('desc')}")
            if "return" in message:
                return message["return"]
            self.events.append(message)

    def await_event(self, name, device):
        deadline = time.monotonic() + DEADLINE_SECONDS
        while time.monotonic() < deadline:
            message = self.events.pop(0) if self.events else self.receive()
            if message.get("event") == name and message.get("data", {}).get("device") == device:
                return
        raise SystemExit(f"qmp.py: no {name} for {device} within {DEADLINE_SECONDS} s")


def main():
    path, action, device = sys.argv[1:4]
    qmp = Qmp(path)
    if action == "unplug":
        qmp.execute("device_del", id=device)
        qmp.await_event("DEVICE_DELETED", device)
    elif action == "plug":
        bus, chardev, serial = sys.argv[4:7]
        qmp.execute("device_add", driver="usb-serial", id=device, bus=bus, chardev=chardev, serial=serial)
    else:
        raise SystemExit(f"qmp.py: unknown action {action}")


if __name__ == "__main__":
    main()
