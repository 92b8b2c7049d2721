#pragma once
// A driver on a virtual line with a scripted device at the far end, and the
// log of everything the driver reported, with the virtual time of each line.
#include <chrono>
#include <concepts>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Dispenser.h"
#include "Report.h"
#include "VirtualLine.h"

using TBytes = std::vector<uint8_t>;
using std::chrono::milliseconds;

// Device bytes sent After the host's write that they answer.
struct TBurst {
  milliseconds After;
  TBytes Bytes;
};

// What the device does after one host write: its bursts (none is silence)
// and anything else it does to the line at that moment.
struct TAnswer {
  std::vector<TBurst> Bursts;
  std::function<void(TVirtualLine&)> Also = nullptr;
};

// Answers the host's writes in turn from a script; silent once it runs out.
class TScriptedDevice final : public TLinePeer {
 public:
  void Script(std::vector<TAnswer> Answers);
  void HostWrote(TVirtualLine& Line, std::span<const uint8_t> Bytes, TVirtualTime At) override;

 private:
  std::vector<TAnswer> FAnswers;
  size_t FNext = 0;
};

// Script pieces.
TAnswer Silence();
TAnswer Reply(uint8_t Byte);  // one byte, 1 ms after the write
TAnswer AckAnd(TBytes Frame, milliseconds After = milliseconds(5));
TAnswer Resend(TBytes Frame, milliseconds After = milliseconds(5));

// The answer, with the host's next write failing.
TAnswer WithNextWriteFailing(TAnswer Answer);

// A reply frame around Payload: 01 50 02, the payload, 03, the block check.
TBytes ReplyFrame(const TBytes& Payload);
// The same frame with a block check that does not hold.
TBytes Spoiled(TBytes Frame);
// The dump the log shows for Bytes: " 1 50 2 46".
std::string Dump(const TBytes& Bytes);

inline const TBytes kAckByte{0x06};
inline const TBytes kNakByte{0x15};

// The exchange's own lines.
inline const TReport kAsc{150, "<-ASC"};
inline const TReport kNsc{151, "<-NSC"};
inline const TReport kAckSent{211, "->ASC"};
inline const TReport kNakSent{212, "->NSC"};
inline const TReport kTimeout{107, "Timeout of response is over"};

// The text of the failure that Action raises; empty when it raises none.
std::string FailureOf(const std::function<void()>& Action);

struct TBench {
  TBench();

  TScriptedDevice Device;
  TVirtualLine Line{&Device};
  TDispenser Dispenser{Line, Line};
  std::vector<TReport> Log;
  std::vector<TVirtualTime> LogTimes;
  // When set, OnMessage throws this text once, at the first report of this code.
  int32_t ThrowAtCode = 0;

  // Opens port 3 and forgets what opening did to the line.
  void Open();
  std::vector<TBytes> Written() const;
  // Seconds between log line Index and the one before it.
  double SecondsBefore(size_t Index) const;
};

// Names a parameterised test after its table row.
inline constexpr auto RowName = [](const auto& Info) { return std::string(Info.param.Name); };

namespace {
// Table rows show their names in failure messages. (Each test file's rows
// live in its own unnamed namespace, where this is found.)
template <typename TCase>
requires requires(const TCase& Case) {
  { Case.Name } -> std::convertible_to<const char*>;
}
void PrintTo(const TCase& Case, std::ostream* Out) { *Out << Case.Name; }
}  // namespace
