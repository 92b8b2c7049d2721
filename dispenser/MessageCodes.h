#pragma once
// The codes of the driver's reports, each named once. The range of a code
// tells what its line is: 1-2 bytes read, 100-109 failures, 110-136 the
// device's error cause, 150-151 a control byte received, 209-218 something
// sent, 303-312 what a command came to.
#include <cstdint>

namespace MessageCode {
constexpr int32_t kRawRead = 1;     // the hex dump of whatever waited on the line
constexpr int32_t kReplyBytes = 2;  // the hex dump of a reply attempt's bytes

constexpr int32_t kOpenFailed = 100;  // the port would not open or take its settings
constexpr int32_t kAckOnClosedPort = 101;
constexpr int32_t kCaughtFailure =
    102;  // a failure a command caught (the port, most often); also a NAK on a closed port
constexpr int32_t kUnknownAnswer = 104;  // the answer to a frame was neither ACK nor NAK
constexpr int32_t kCountRejected = 106;  // a note count the device does not take
constexpr int32_t kReplyTimeout = 107;   // a reply attempt brought no byte in time
// The log shows the failures from 101 to 109 with its error prefix.
constexpr int32_t kFirstPrefixed = 101;
constexpr int32_t kLastPrefixed = 109;

constexpr int32_t kGoodCause = 110;  // "Error couse: Good"
constexpr int32_t kFirstCause = 110;
constexpr int32_t kLastCause = 136;

constexpr int32_t kAckReceived = 150;
constexpr int32_t kNakReceived = 151;
constexpr int32_t kAckSent = 211;
constexpr int32_t kNakSent = 212;
// The outgoing line and the result line of each command are in the command table.

constexpr int32_t kShortReply = 311;  // an accepted reply too short for the command's figures
constexpr int32_t kAbandoned = 312;   // the command was told to stop before its reply came
}  // namespace MessageCode
