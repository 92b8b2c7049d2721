// Arbitrary host bytes fed to the virtual dispenser. The input decodes to the
// device's set-up (pacing, how often it repeats a reply, a fault of each kind
// it may make) and then to chunks of host bytes, each after a pause of its
// own, with now and then noise the device sends unprompted. Whatever the host
// sends, the device puts one byte on the wire at a time: no burst starts
// before the bytes that prompted it or before the previous burst has left.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "FuzzInput.h"
#include "VirtualDispenser.h"

namespace {

using std::chrono::milliseconds;

[[noreturn]] void Fail(const char* What) {
  std::fprintf(stderr, "device host bytes fuzz: %s\n", What);
  std::abort();
}

TVirtualDispenserConfig Config(TFuzzInput& Input) {
  const uint8_t Shape = Input.Byte();
  TVirtualDispenserConfig Config;
  Config.Paced = Shape & 1;
  Config.MaxReplySends = 1 + (Shape >> 1) % 4;
  Config.Notes.RejectRate = ((Shape >> 3) & 3) / 4.0;
  Config.Notes.Upper.Notes = Input.Byte() % 8;
  Config.Notes.Lower.Present = !(Shape & 0x20);
  Config.Notes.Seed = Input.Byte();
  return Config;
}

// Each fault kind in turn, made zero to three times.
void InjectFaults(TVirtualDispenser& Device, TFuzzInput& Input) {
  for (size_t Kind = 0; Kind < kFaultKinds; ++Kind) {
    const uint8_t Code = Input.Byte();
    if (Code % 4 == 0) continue;
    Device.Inject({.Kind = static_cast<TFaultKind>(Kind),
                   .Times = Code % 4,
                   .Byte = Code,
                   .SplitAt = static_cast<size_t>(Code >> 3),
                   .Pause = milliseconds(Code * 3),
                   .Count = static_cast<size_t>(Code >> 2)});
  }
}

class TWireCheck {
 public:
  void Take(const std::vector<TWireBurst>& Bursts, TWireTime Prompted) {
    for (const TWireBurst& Burst : Bursts) Take(Burst, Prompted);
  }
  void Take(const TWireBurst& Burst, TWireTime Prompted) {
    if (Burst.Bytes.empty()) Fail("an empty burst");
    if (Burst.At < Prompted) Fail("a burst before the bytes that prompted it");
    if (Burst.At < FFreeAt) Fail("a burst over the previous one");
    FFreeAt = Burst.End();
  }

 private:
  TWireTime FFreeAt{0};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput Input(Data, Size);
  TVirtualDispenser Device(Config(Input));
  InjectFaults(Device, Input);
  TWireCheck Wire;
  TWireTime Now{0};
  while (!Input.Empty()) {
    const uint8_t Step = Input.Byte();
    Now += milliseconds(Step & 0x80 ? (Step & 0x7F) * 20 : Step & 0x7F);
    const uint8_t Length = Input.Byte();
    std::vector<uint8_t> Bytes = Input.Bytes(Length & 0x7F);
    if (Length & 0x80) {
      if (!Bytes.empty()) Wire.Take(Device.SendUnprompted(std::move(Bytes), Now), Now);
    } else
      Wire.Take(Device.Receive(Bytes, Now), Now);
  }
  return 0;
}
