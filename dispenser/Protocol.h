#pragma once
// What travels between the host and the dispenser: control bytes, frame
// bytes, command bytes, reply lengths and the positions of the reply fields.
// The driver decodes replies with these positions and the virtual dispenser
// builds them with the same ones.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace Wire {

// The time one byte takes on the line: ten bit times (start bit, eight data
// bits, stop bit).
inline std::chrono::nanoseconds ByteTime(uint32_t BaudRate) {
  return std::chrono::nanoseconds(10'000'000'000LL / std::max<uint32_t>(BaudRate, 1));
}

constexpr uint8_t kAck = 0x06;
constexpr uint8_t kNak = 0x15;

// Command frame: 04 50 02, command byte, payload, 03, block check.
constexpr uint8_t kCommandLead[3] = {0x04, 0x50, 0x02};
// Reply frame: 01 50 02, payload, 03, block check. The driver does not look
// at the lead bytes; the virtual dispenser sends these.
constexpr uint8_t kReplyLead[3] = {0x01, 0x50, 0x02};
constexpr uint8_t kEtx = 0x03;
constexpr size_t kFrameOverhead = 6;  // lead, command byte, ETX, block check
constexpr size_t kReplyOverhead = 5;  // lead, ETX, block check
constexpr size_t kMaxPayload = 249;   // the longest frame, 255 bytes, fits a length byte

namespace Command {
constexpr uint8_t Status = 'F';
constexpr uint8_t Purge = 'D';
constexpr uint8_t TestLower = 'w';
constexpr uint8_t TestUpper = 'v';
constexpr uint8_t DispenseUpper = 'E';
constexpr uint8_t DispenseLower = 'U';
constexpr uint8_t DispenseUpperLower = 'V';
}  // namespace Command

// Whole reply frames as the commands expect them.
namespace ReplyLength {
constexpr uint8_t Status = 10;
constexpr uint8_t Purge = 7;
constexpr uint8_t OneBillTest = 14;
constexpr uint8_t Dispense = 14;
constexpr uint8_t DispenseUpperLower = 21;
}  // namespace ReplyLength

constexpr uint8_t kMinCount = 1;
constexpr uint8_t kMaxCount = 60;
// A note count travels as two ASCII digits, tens first.
constexpr size_t kCountDigits = 2;

// Reply payloads by index (payload byte k is reply byte k + 3). In every reply
// payload byte 0 echoes the command byte. Two-digit counts take two bytes,
// tens first, from the index given.
namespace StatusReply {
constexpr size_t ErrorCause = 2;
constexpr size_t Sensor0 = 3;
constexpr size_t Sensor1 = 4;
}  // namespace StatusReply

// The 2-byte purge payload: the echoed command byte, then the error cause.
namespace PurgeReply {
constexpr size_t ErrorCause = 1;
}  // namespace PurgeReply

namespace OneBillTestReply {
constexpr size_t ErrorCause = 5;
constexpr size_t Rejected = 7;
}  // namespace OneBillTestReply

namespace DispenseReply {
constexpr size_t Withdraw = 1;
constexpr size_t Dispensed = 3;
constexpr size_t ErrorCause = 5;
constexpr size_t Rejected = 7;
}  // namespace DispenseReply

// The error cause follows the lower dispensed count (bytes 7-8) just as it
// follows the dispensed count (bytes 3-4) in the single-cassette replies.
namespace UpperLowerReply {
constexpr size_t UpperWithdraw = 1;
constexpr size_t UpperDispensed = 3;
constexpr size_t LowerWithdraw = 5;
constexpr size_t LowerDispensed = 7;
constexpr size_t ErrorCause = 9;
constexpr size_t UpperRejected = 12;
constexpr size_t LowerRejected = 14;
}  // namespace UpperLowerReply

}  // namespace Wire
