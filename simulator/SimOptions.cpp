/*
 * Declares the command line of kesmar-sim and turns the text of each option into a setting in
 * FOptions. The constructor calls the Add methods in turn; each names a help group and then
 * registers options whose callbacks write straight into FOptions. The small helpers before them
 * parse and limit the values, and report a mistake by throwing.
 */
#include "SimOptions.h"

#include <optional>
#include <stdexcept>

#include "DecimalNumber.h"
#include "HelpLabels.h"
#include "KesmarVersion.h"
#include "Protocol.h"
#include "Scenario.h"
#include "Translate.h"

namespace {

// A mistake in an option's value; CLI11 is told it with the option's name,
// as it is told a TBadNumber.
struct TBadArgument : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// A chance from 0 to 1.
double Fraction(const std::string& Text) {
  const std::optional<double> Value = DecimalFraction(Text);
  // No result and a value over 1 are refused with the same message; 1 itself is accepted.
  if (!Value || *Value > 1.0) throw TBadArgument(Tr("'{1}' is not a number from 0 to 1", {Text}));
  return *Value;
}

// Where --split cuts a reply: 0 for the middle, else the bytes before the
// pause. A point at or beyond the end of the longest reply would cut
// nothing, so it is refused rather than ignored.
size_t SplitPoint(const std::string& Text) {
  // The 0 that stands for the middle is inside the range, so it can be written out when only the
  // pause is to be changed.
  return static_cast<size_t>(DecimalNumber(Text, 0, Wire::ReplyLength::DispenseUpperLower - 1));
}

std::chrono::milliseconds Milliseconds(const std::string& Text) {
  // At most ten minutes, the same limit as for the times in a scenario.
  return std::chrono::milliseconds(DecimalNumber(Text, 0, 600000));
}

// "K", "K:A" or "K:A:B": the fault's count and up to two parameters.
std::vector<std::string> Fields(const std::string& Text, size_t Most) {
  // For "2:5:100" the loop takes "2" and then "5", moving Start to 2 and then 4; the rest, "100",
  // is added after it. There is therefore at least one part even for an empty text, and Times may
  // read Parts[0] unchecked.
  std::vector<std::string> Parts;
  size_t Start = 0;
  for (size_t Colon; (Colon = Text.find(':', Start)) != std::string::npos; Start = Colon + 1)
    Parts.push_back(Text.substr(Start, Colon - Start));
  // A colon at the end leaves an empty last part: "3:" gives "3" and "". It counts as a field, and
  // is left to the parser of that field.
  Parts.push_back(Text.substr(Start));
  if (Parts.size() > Most) throw TBadArgument(Tr("'{1}' has too many fields", {Text}));
  return Parts;
}

// From one to a million occasions, which fits an int.
int Times(const std::vector<std::string>& Parts) { return static_cast<int>(DecimalNumber(Parts[0], 1, 1000000)); }

// The answer byte of --odd-answer, the one number written in hexadecimal, as
// the wire's bytes are: an ACK or a NAK there would be a normal answer, not
// an odd one.
uint8_t OddByte(const std::string& Text) {
  const uint8_t Byte = HexadecimalByte(Text);
  if (Byte == Wire::kAck || Byte == Wire::kNak)
    throw TBadArgument(Tr("'{1}' is ACK or NAK, not an odd answer", {Text}));
  return Byte;
}

// A flag takes no value: "--trace=yes" is a mistake, not a yes.
CLI::Option* Flag(CLI::App& App, const std::string& Name, std::function<void()> Set, const std::string& Description) {
  // The callback runs when the flag is given; without it the default in the options stays.
  return App.add_flag_callback(Name, std::move(Set), Description)->disable_flag_override();
}

}  // namespace

TSimCommandLine::TSimCommandLine()
    : FApp(Tr("A virtual Tovrin Kesmar dispenser on a pseudo-terminal, published as a COM\n"
              "port for the console and the driver. Stop it with Ctrl+C."),
           "kesmar-sim") {
  TranslateHelpLabels(FApp);
  AddPortAndLine();
  AddCassettes();
  AddFaults();
  AddReplay();
  AddScenario();
  AddOutput();
}

void TSimCommandLine::AddPortAndLine() {
  // Applies to the options made after it, so it must come before the first of them; the next Add
  // method replaces it.
  FApp.option_defaults()->group(Tr("Port and line"));
  // The callbacks run later, during parsing. Capturing O by reference binds them to FOptions
  // itself and not to this local name, so they outlive the method but not the object, which must
  // stay where it is until parsing is done.
  TSimOptions& O = FOptions;
  FValues.Reader(
      FApp, "--com", [&O](const std::string& V) { O.Com = static_cast<unsigned>(DecimalNumber(V, 1, 255)); },
      Tr("publish as COM port N (1-255; default 2)"), TValueOptions::NumberName(),
      TrLater("the number of the COM port to publish"));
  FValues.Reader(
      FApp, "--baud",
      [&O](const std::string& V) { O.Device.BaudRate = static_cast<uint32_t>(DecimalNumber(V, 50, 4000000)); },
      Tr("pace the device's bytes at N baud (default 9600)"), TValueOptions::NumberName(),
      TrLater("the speed in baud"));
  // Clears Paced and leaves BaudRate alone, so --baud and --unpaced may be given together in
  // either order.
  Flag(
      FApp, "--unpaced", [&O] { O.Device.Paced = false; }, Tr("send every burst at once"));
  FValues.Reader(
      FApp, "--ack-turnaround", [&O](const std::string& V) { O.Device.AckTurnaround = Milliseconds(V); },
      Tr("milliseconds from a frame received to its ACK or NAK (default 2)"), Tr("MS"),
      TrLater("the milliseconds before the ACK or NAK"));
  FValues.Reader(
      FApp, "--reply-turnaround", [&O](const std::string& V) { O.Device.ReplyTurnaround = Milliseconds(V); },
      Tr("milliseconds from the ACK, or the host's NAK, to the reply (default 10)"), Tr("MS"),
      TrLater("the milliseconds before the reply"));
  FValues.Reader(
      FApp, "--reply-sends",
      [&O](const std::string& V) { O.Device.MaxReplySends = static_cast<int>(DecimalNumber(V, 1, 100)); },
      Tr("send a reply at most N times when the host NAKs it (default 3)"), TValueOptions::NumberName(),
      TrLater("the most times a reply is sent"));
}

void TSimCommandLine::AddCassettes() {
  FApp.option_defaults()->group(Tr("Cassettes"));
  TSimOptions& O = FOptions;
  FValues.Reader(
      FApp, "--upper",
      [&O](const std::string& V) { O.Device.Notes.Upper.Notes = static_cast<int>(DecimalNumber(V, 0, 100000)); },
      Tr("notes in the upper cassette (0-100000; default 500)"), TValueOptions::NumberName(),
      TrLater("the notes in the cassette"));
  FValues.Reader(
      FApp, "--lower",
      [&O](const std::string& V) { O.Device.Notes.Lower.Notes = static_cast<int>(DecimalNumber(V, 0, 100000)); },
      Tr("notes in the lower cassette (0-100000; default 500)"), TValueOptions::NumberName(),
      TrLater("the notes in the cassette"));
  // Present is kept apart from the number of notes: with --upper 50 --no-upper the count is still
  // 50, but the cassette is out of place.
  Flag(
      FApp, "--no-upper", [&O] { O.Device.Notes.Upper.Present = false; }, Tr("the upper cassette is not in place"));
  Flag(
      FApp, "--no-lower", [&O] { O.Device.Notes.Lower.Present = false; }, Tr("the lower cassette is not in place"));
  // Kept as a chance, not a percentage: 0.05 is one note in twenty.
  FValues.Reader(
      FApp, "--reject-rate", [&O](const std::string& V) { O.Device.Notes.RejectRate = Fraction(V); },
      Tr("chance (0 to 1) that a picked note is rejected (default 0)"), Tr("R"), TrLater("a chance from 0 to 1"));
  // The upper limit is the largest uint32_t, so every seed fits.
  FValues.Reader(
      FApp, "--seed",
      [&O](const std::string& V) { O.Device.Notes.Seed = static_cast<uint32_t>(DecimalNumber(V, 0, 4294967295L)); },
      Tr("seed of the rejects and of the noise (default 1)"), TValueOptions::NumberName(), TrLater("the seed"));
  FValues.Reader(
      FApp, "--max-rejects",
      [&O](const std::string& V) { O.Device.Notes.MaxRejects = static_cast<int>(DecimalNumber(V, 0, 99)); },
      Tr("more rejects than N stop a dispense (0-99; default 10)"), TValueOptions::NumberName(),
      TrLater("the most rejects a dispense takes"));
}

// Each option here takes a count and, for some, further fields after colons. The callbacks share a
// pattern: split the text with the most fields allowed, let the TFault function supply the
// defaults, overwrite those given, and inject the finished fault.
void TSimCommandLine::AddFaults() {
  FApp.option_defaults()->group(Tr("Faults, each for the next K occasions"));
  TFaultPlan& Faults = FOptions.Device.Faults;
  // One label for all of them, as the count is the field they have in common.
  const char* Count = TrLater("the number of occasions");
  // With at most one field allowed, "2:5" is refused here instead of losing its second part.
  FValues.Reader(
      FApp, "--nak", [&Faults](const std::string& V) { Faults.Inject(TFault::NakFrames(Times(Fields(V, 1)))); },
      Tr("answer K good frames with NAK"), Tr("K"), Count);
  FValues.Reader(
      FApp, "--odd-answer",
      [&Faults](const std::string& V) {
        const auto F = Fields(V, 2);
        // "2" and "2:1B" mean the same. The second field is hexadecimal, while the count before it
        // is decimal.
        Faults.Inject(TFault::OddAnswers(Times(F), F.size() > 1 ? OddByte(F[1]) : 0x1B));
      },
      Tr("answer K frames with a byte that is neither ACK nor NAK (default 1B)"), Tr("K[:HEX]"), Count);
  FValues.Reader(
      FApp, "--silent",
      [&Faults](const std::string& V) { Faults.Inject(TFault::SilentAfterAcks(Times(Fields(V, 1)))); },
      Tr("ACK K frames and send no reply"), Tr("K"), Count);
  FValues.Reader(
      FApp, "--late-ack",
      [&Faults](const std::string& V) {
        const auto F = Fields(V, 2);
        TFault Fault = TFault::LateAcks(Times(F));
        // "3" keeps the default lateness, "3:800" makes it 800 ms.
        if (F.size() > 1) Fault.Pause = Milliseconds(F[1]);
        Faults.Inject(Fault);
      },
      Tr("ACK K good frames MS late (default 500), then carry them out and reply"), Tr("K[:MS]"), Count);
  FValues.Reader(
      FApp, "--bad-bcc",
      [&Faults](const std::string& V) { Faults.Inject(TFault::BadBlockChecks(Times(Fields(V, 1)))); },
      Tr("send K replies with a wrong block check"), Tr("K"), Count);
  FValues.Reader(
      FApp, "--split",
      [&Faults](const std::string& V) {
        const auto F = Fields(V, 3);
        TFault Fault = TFault::SplitReplies(Times(F));
        // Fields go by position, so a pause needs a cut before it: "1:5:200" cuts after 5 bytes
        // and waits 200 ms, "1:0:200" keeps the cut in the middle, and "1:5" keeps the default
        // pause.
        if (F.size() > 1) Fault.SplitAt = SplitPoint(F[1]);
        if (F.size() > 2) Fault.Pause = Milliseconds(F[2]);
        Faults.Inject(Fault);
      },
      Tr("send K replies in two pieces: AT bytes (0-20, default 0: half), then a pause\n"
         "of MS (default 350); a reply of AT bytes or fewer goes out whole"),
      Tr("K[:AT[:MS]]"), Count);
  FValues.Reader(
      FApp, "--trailing",
      [&Faults](const std::string& V) {
        const auto F = Fields(V, 2);
        TFault Fault = TFault::TrailingBytes(Times(F));
        // At least one byte, since none would be no fault; the upper limit matches that of bytes
        // in a scenario.
        if (F.size() > 1) Fault.Count = static_cast<size_t>(DecimalNumber(F[1], 1, 4096));
        Faults.Inject(Fault);
      },
      Tr("follow K replies with N extra bytes (default 3)"), Tr("K[:N]"), Count);
  FValues.Reader(
      FApp, "--garbage",
      [&Faults](const std::string& V) {
        const auto F = Fields(V, 3);
        TFault Fault = TFault::Garbage(Times(F));
        // "1:20:100" sends 20 noise bytes 100 ms after one exchange; "1:20" leaves the delay at
        // its default.
        if (F.size() > 1) Fault.Count = static_cast<size_t>(DecimalNumber(F[1], 1, 4096));
        if (F.size() > 2) Fault.Pause = Milliseconds(F[2]);
        Faults.Inject(Fault);
      },
      Tr("after K exchanges, send N noise bytes (default 8) MS later (default 50)"), Tr("K[:N[:MS]]"), Count);
}

// Read where it stands among the options, so that an option after it changes
// what the file says and one before it is changed by the file. A mistake in
// the file is no mistake on the command line: TScenarioError goes past CLI11.
void TSimCommandLine::AddScenario() {
  FApp.option_defaults()->group(Tr("Scenario"));
  TSimOptions& O = FOptions;
  // If the file puts 200 notes in the upper cassette, --upper 50 before this option ends as 200,
  // and after it as 50. What the file does not mention keeps the value it had.
  FValues.Reader(
      FApp, "--scenario", [&O](const std::string& V) { ReadScenarioFile(V, O.Device); },
      Tr("the cassettes and the events of the TOML file FILE: what the device\n"
         "does and when (see the guide)"),
      Tr("FILE"), TrLater("the scenario's file"));
}

void TSimCommandLine::AddOutput() {
  // Kept in a variable because the version flag names the group again below.
  const std::string Output = Tr("Output");
  FApp.option_defaults()->group(Output);
  TSimOptions& O = FOptions;
  Flag(
      FApp, "--trace", [&O] { O.Trace = true; }, Tr("print every byte on the wire: time, direction, bytes"));
  Flag(
      FApp, "--stats", [&O] { O.Stats = true; },
      Tr("when stopped, print what the device did: frames, NAKs,\n"
         "commands, replies sent and taken, notes dispensed and rejected"));
  // Made again, so that it stands last, under this heading.
  const std::string Help = FApp.get_help_ptr()->get_description();
  // Help must be a copy taken beforehand: set_help_flag removes the old help option, and its
  // description goes with it.
  FApp.set_help_flag("-h,--help", Help);
  // The two strings are joined at compile time, so KESMAR_VERSION has to be a string literal.
  FApp.set_version_flag("--version", "kesmar-sim " KESMAR_VERSION, Tr("Display program version information and exit"))
      ->group(Output);
}
