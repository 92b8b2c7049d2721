// kesmar-sim's options of a replay: the capture file, its speed and
// whether a difference stops it.
#include "DecimalNumber.h"
#include "SimOptions.h"
#include "Translate.h"

namespace {

// Faster or slower than recorded, within reason: a thousandth of the
// delays at most, a thousand times them at least.
double Speed(const std::string& Text) {
  const std::optional<double> Value = DecimalFraction(Text);
  if (!Value || *Value < 0.001 || *Value > 1000)
    throw TBadNumber(Tr("'{1}' is not a number from 0.001 to 1000", {Text}));
  return *Value;
}

}  // namespace

void TSimCommandLine::AddReplay() {
  FApp.option_defaults()->group(Tr("Replay of a capture"));
  TReplayOptions& Replay = FOptions.Replay;
  CLI::Option* File = FValues.Text(FApp, "--replay", Replay.File,
                                   Tr("answer as the dispenser of the capture FILE did, in place of\n"
                                      "the virtual one: the same bytes after the same delays"),
                                   Tr("FILE"), TrLater("the capture file to replay"));
  FValues
      .Reader(
          FApp, "--replay-speed", [&Replay](const std::string& V) { Replay.Config.Speed = Speed(V); },
          Tr("replay X times as fast as recorded (default 1)"), Tr("X"), TrLater("how many times as fast"))
      ->needs(File);
  App()
      .add_flag_callback(
          "--replay-strict", [&Replay] { Replay.Config.Strict = true; },
          Tr("stop at the first frame of the host that differs from the record"))
      ->disable_flag_override()
      ->needs(File);
}
