// Arbitrary device byte streams against the driver's commands on the virtual
// line, in virtual time. The input decodes to a command (with its two count
// bytes), an optional host-side port failure, and then, for each byte string
// the host writes, the device's answer: up to three bursts, each with its
// delay, its pacing and its bytes. Whatever the device sends, the command
// must end within the three reply attempts, and it may report success only
// with a reply whose block check holds and whose payload is in FData.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "Dispenser.h"
#include "Frame.h"
#include "FuzzInput.h"
#include "VirtualLine.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Two NAK'd sends and the ACK'd one (0.4 s each at most), then three reply
// attempts of at most 61 s plus one last 400 ms read (and the clock's 1 ms).
constexpr TVirtualTime kLongestCommand = milliseconds(3 * 400 + 3 * 61'401);
constexpr std::chrono::nanoseconds kByteTime9600{1'041'667};

// Up to 635 ms in 5 ms steps, or up to 127 whole seconds: both sides of the
// 300 and 400 ms read limits and of the 2 s and 61 s attempt deadlines.
TVirtualTime Delay(uint8_t Code) {
  return Code < 128 ? TVirtualTime(milliseconds(5 * Code)) : TVirtualTime(seconds(Code - 128));
}

class TFuzzedDevice final : public TLinePeer {
 public:
  explicit TFuzzedDevice(TFuzzInput& Input) : FInput(Input) {}

  void HostWrote(TVirtualLine& Line, std::span<const uint8_t>, TVirtualTime At) override {
    TVirtualTime When = At;
    for (int Burst = FInput.Byte() % 4; Burst > 0; --Burst) {
      When += Delay(FInput.Byte());
      const uint8_t Shape = FInput.Byte();
      const bool Paced = Shape & 0x80;
      const std::vector<uint8_t> Bytes = FInput.Bytes(Shape & 0x3F);
      for (size_t i = 0; i < Bytes.size(); ++i) {
        if (Paced) When += std::chrono::duration_cast<TVirtualTime>(kByteTime9600);
        Line.Deliver(std::span(&Bytes[i], 1), When);
      }
    }
  }

 private:
  TFuzzInput& FInput;
};

[[noreturn]] void Fail(const char* What) {
  std::fprintf(stderr, "driver stream fuzz: %s\n", What);
  std::abort();
}

// A port failure for the command's first calls: one of the host operations
// fails once or twice, or the next write is cut short.
void InjectPortFault(TVirtualLine& Line, uint8_t Code) {
  const int Kind = Code % 16;
  if (Kind < static_cast<int>(kLineOperationCount))
    Line.FailNext(static_cast<TLineOperation>(Kind), 1 + (Code >> 6));
  else if (Kind == static_cast<int>(kLineOperationCount))
    Line.ShortWriteNext(Code >> 4);
}

bool RunCommand(TDispenser& Driver, uint8_t Choice, uint8_t First, uint8_t Second) {
  switch (Choice % 8) {
    case 0: return Driver.GetStatus();
    case 1: return Driver.Purge();
    case 2: return Driver.TestLower();
    case 3: return Driver.TestUpper();
    case 4: return Driver.DispenseUpper(First);
    case 5: return Driver.DispenseLower(First);
    case 6: return Driver.DispenseUpperLower(First, Second);
    default: try { Driver.ReadPort();
      } catch (const std::exception&) {
        // ReadPort hands its port failures to its caller.
      }
      return false;
  }
}

void CheckOutcome(const TDispenser& Driver, bool Result) {
  const uint8_t Length = Driver.FResponseLength;
  if (!Result) {
    for (uint8_t Byte : Driver.FData)
      if (Byte != 0) Fail("a failed command changed FData");
    return;
  }
  if (Length == 0 || CalcBcc(Driver.FResponse, static_cast<uint8_t>(Length - 1)) != Driver.FResponse[Length - 1])
    Fail("success without a reply whose block check holds");
  for (size_t i = 3; Length >= 5 && i + 2 < Length; ++i)
    if (Driver.FData[i - 3] != Driver.FResponse[i]) Fail("FData is not the accepted reply's payload");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput Input(Data, Size);
  const uint8_t Choice = Input.Byte();
  const uint8_t First = Input.Byte();
  const uint8_t Second = Input.Byte();
  const uint8_t PortFault = Input.Byte();

  TFuzzedDevice Device(Input);
  TVirtualLine Line(&Device);
  TDispenser Driver(Line, Line);
  Driver.OnMessage = [](int32_t, const std::string&) {};
  Driver.FPortNumber = 1;
  if (!Driver.OpenPort()) Fail("the virtual line did not open");
  InjectPortFault(Line, PortFault);

  const TVirtualTime Began = Line.Elapsed();
  const bool Result = RunCommand(Driver, Choice, First, Second);
  if (Line.Elapsed() - Began > kLongestCommand) Fail("a command outlasted its three reply attempts");
  CheckOutcome(Driver, Result);
  return 0;
}
