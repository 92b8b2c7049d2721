#pragma once
// The texts of the exchange's own log lines, each written once: the driver
// reports them and the protocol monitor shows the same lines for another
// host's conversation.
namespace ExchangeText {
constexpr const char* kAckReceived = "<-ASC";
constexpr const char* kNakReceived = "<-NSC";
constexpr const char* kAckSent = "->ASC";
constexpr const char* kNakSent = "->NSC";
constexpr const char* kReplyTimeout = "Timeout of response is over";
constexpr const char* kUnknownAnswer = "Dispanser replied with unknown communication command:%0x";
constexpr const char* kShortReply = "Reply too short for its fields: %d of %d data bytes";
}  // namespace ExchangeText
