#pragma once
// The oracle of the fault soaks: what a host that keeps the protocol does
// with the bytes a device put on the line, worked out from the protocol's
// rules alone. Fed every byte the device sent with the time it arrives, it
// plays one command's exchange on the port's read contract (a read ends when
// its bytes are there, 300 ms after a byte, or 400 ms after it began) and
// tells what the driver must have written and logged, whether the command
// succeeds, with which reply, and when it ends.
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Report.h"

using TLineTime = std::chrono::microseconds;

struct TTimedBytes {
  TLineTime At;
  std::vector<uint8_t> Bytes;
  bool operator==(const TTimedBytes&) const = default;
};

// How an exchange ended, for the soak's tally.
enum class TExchangeEnd { Accepted, NakThreeTimes, OddFirstByte, NoFirstByte, NoGoodReply };
const char* ExchangeEndName(TExchangeEnd End);

struct TExpectedExchange {
  TExchangeEnd End = TExchangeEnd::NoGoodReply;
  std::vector<TReport> Lines;       // the exchange's own lines, in order
  std::vector<TTimedBytes> Writes;  // frames, ACKs and NAKs
  std::vector<uint8_t> Reply;       // the accepted reply frame
  TLineTime Ended{0};
  bool Succeeds() const { return End == TExchangeEnd::Accepted; }
};

// Exclusive OR of the bytes: the block check.
uint8_t BlockCheck(const uint8_t* Bytes, size_t Count);

class THostModel {
 public:
  // Epoch: the host's clock reading, in days, at line time 0.
  explicit THostModel(double Epoch) : FEpoch(Epoch) {}

  // A byte from the device reaches the host's input at At; bytes come in
  // order of arrival.
  void Arrive(TLineTime At, uint8_t Byte) { FInput.push_back({At, Byte}); }

  // The exchange of Frame, begun at Start, for a reply of ReplyLength bytes.
  TExpectedExchange Exchange(TLineTime Start, const std::vector<uint8_t>& Frame, uint8_t ReplyLength);

 private:
  struct TArrival {
    TLineTime At;
    uint8_t Byte;
  };

  void DiscardArrived();
  std::vector<uint8_t> Read(size_t Count);
  void Write(std::vector<uint8_t> Bytes, TExpectedExchange& Out);
  void Answer(uint8_t Control, TExpectedExchange& Out);
  bool CollectReply(uint8_t ReplyLength, TExpectedExchange& Out);
  std::vector<uint8_t> ReplyAttempt(uint8_t ReplyLength, int TimeoutSeconds);
  double ClockDays() const;

  double FEpoch;
  TLineTime FNow{0};
  std::deque<TArrival> FInput;
};
