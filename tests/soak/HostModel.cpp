/*
 * Plays an exchange on a clock of its own, FNow, which moves only at the start of Exchange and
 * inside Read; writes take no time. Exchange sends the frame until something other than a NAK
 * answers, and an ACK leads on to CollectReply, which judges what each ReplyAttempt gathers. All
 * bytes due must be queued through Arrive beforehand, because Read takes an empty queue for
 * silence and jumps to its deadline.
 */
#include "HostModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using std::chrono::milliseconds;

constexpr uint8_t kAck = 0x06;
constexpr uint8_t kNak = 0x15;
constexpr TLineTime kReadTotal = milliseconds(400);
constexpr TLineTime kReadInterval = milliseconds(300);

std::string Hex(uint8_t Byte) {
  char Text[4];
  std::snprintf(Text, sizeof Text, "%X", Byte);
  return Text;
}

std::string Dump(const std::vector<uint8_t>& Bytes) {
  std::string Text;
  for (uint8_t Byte : Bytes) {
    Text += ' ';
    Text += Hex(Byte);
  }
  return Text;
}

}  // namespace

const char* ExchangeEndName(TExchangeEnd End) {
  switch (End) {
    case TExchangeEnd::Accepted: return "reply accepted";
    case TExchangeEnd::NakThreeTimes: return "NAK to every send";
    case TExchangeEnd::OddFirstByte: return "odd first byte";
    case TExchangeEnd::NoFirstByte: return "no first byte";
    case TExchangeEnd::NoGoodReply: return "no good reply";
  }
  return "?";
}

uint8_t BlockCheck(const uint8_t* Bytes, size_t Count) {
  uint8_t Check = 0;
  for (size_t i = 0; i < Count; ++i) Check ^= Bytes[i];
  return Check;
}

TExpectedExchange THostModel::Exchange(TLineTime Start, const std::vector<uint8_t>& Frame, uint8_t ReplyLength) {
  FNow = std::max(FNow, Start);
  TExpectedExchange Out;
  for (int Send = 1; Send <= 3; ++Send) {
    DiscardArrived();
    Write(Frame, Out);
    const std::vector<uint8_t> First = Read(1);
    // Silence is logged as byte 0, just like a real 0x00; only First.empty() tells the two ends
    // apart.
    const uint8_t Byte = First.empty() ? 0 : First[0];
    if (Byte == kAck) {
      Out.Lines.push_back({150, "<-ASC"});
      Out.End = CollectReply(ReplyLength, Out) ? TExchangeEnd::Accepted : TExchangeEnd::NoGoodReply;
      break;
    }
    if (Byte != kNak) {
      Out.Lines.push_back(
          {104, std::string("Dispanser replied with unknown communication command:").append(Hex(Byte))});
      Out.End = First.empty() ? TExchangeEnd::NoFirstByte : TExchangeEnd::OddFirstByte;
      break;
    }
    Out.Lines.push_back({151, "<-NSC"});
    // Stands only if the third send is refused too; otherwise a later pass overwrites it.
    Out.End = TExchangeEnd::NakThreeTimes;
  }
  Out.Ended = FNow;
  return Out;
}

bool THostModel::CollectReply(uint8_t ReplyLength, TExpectedExchange& Out) {
  // Drops to 1 after a NAK, while a silent attempt leaves it as it was.
  int Timeout = 60;
  for (int Attempt = 1; Attempt <= 3; ++Attempt) {
    const std::vector<uint8_t> Reply = ReplyAttempt(ReplyLength, Timeout);
    if (Reply.empty()) {
      Out.Lines.push_back({107, "Timeout of response is over"});
      continue;
    }
    Out.Lines.push_back({2, Dump(Reply)});
    // A short reply is judged as well: a lone 0x00 passes, since the check over no bytes is 0.
    if (BlockCheck(Reply.data(), Reply.size() - 1) == Reply.back()) {
      Out.Lines.push_back({211, "->ASC"});
      Answer(kAck, Out);
      Out.Reply = Reply;
      return true;
    }
    Out.Lines.push_back({212, "->NSC"});
    Answer(kNak, Out);
    Timeout = 1;
  }
  return false;
}

// Reads until ReplyLength bytes have come or, at a look between reads, more
// than TimeoutSeconds whole seconds have passed on the host's clock since
// the attempt began (the difference of two day counts, times 86400, cut to
// whole seconds).
std::vector<uint8_t> THostModel::ReplyAttempt(uint8_t ReplyLength, int TimeoutSeconds) {
  const double Start = ClockDays();
  std::vector<uint8_t> Reply;
  for (;;) {
    // Asks for the full length each time, so Reply can outgrow it: with 20 expected, 5 bytes
    // before a gap and 20 after give 25.
    const std::vector<uint8_t> Piece = Read(ReplyLength);
    Reply.insert(Reply.end(), Piece.begin(), Piece.end());
    if (Reply.size() >= ReplyLength) return Reply;
    // With a timeout of 1, a look at 1.9 s reads on and one at 2.1 s stops.
    if (std::trunc(std::fabs(ClockDays() - Start) * 86400.0) > TimeoutSeconds) return Reply;
  }
}

void THostModel::DiscardArrived() {
  while (!FInput.empty() && FInput.front().At <= FNow) FInput.pop_front();
}

std::vector<uint8_t> THostModel::Read(size_t Count) {
  const TLineTime Began = FNow;
  TLineTime Deadline = Began + kReadTotal;
  std::vector<uint8_t> Bytes;
  while (Bytes.size() < Count) {
    // A byte arriving exactly at the deadline still counts.
    if (FInput.empty() || FInput.front().At > Deadline) {
      FNow = Deadline;
      return Bytes;
    }
    // Bytes that were already waiting must not turn the clock back.
    FNow = std::max(Began, FInput.front().At);
    Bytes.push_back(FInput.front().Byte);
    FInput.pop_front();
    // A first byte at 50 ms moves the deadline to 350 ms; one at 200 ms leaves it at 400.
    Deadline = std::min(Began + kReadTotal, FNow + kReadInterval);
  }
  return Bytes;
}

void THostModel::Write(std::vector<uint8_t> Bytes, TExpectedExchange& Out) {
  Out.Writes.push_back({FNow, std::move(Bytes)});
}

// An ACK or NAK goes out after whatever input waits has been discarded.
void THostModel::Answer(uint8_t Control, TExpectedExchange& Out) {
  DiscardArrived();
  Write({Control}, Out);
}

double THostModel::ClockDays() const {
  const auto Milliseconds = std::chrono::floor<milliseconds>(FNow).count();
  return FEpoch + static_cast<double>(Milliseconds) / 86'400'000.0;
}
