#include "SimOptions.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <map>
#include <stdexcept>

#include "DecimalNumber.h"
#include "Protocol.h"
#include "Translate.h"

namespace {

// A mistake on the command line; caught in ParseSimOptions, as is a
// TBadNumber.
struct TBadArgument : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// A chance from 0 to 1, as digits with at most one decimal point (0.25,
// .5, 1), with the blanks a whole number may have around it: no exponent,
// no hexadecimal and no "inf", as no other number of ours takes them.
double Fraction(const std::string& Text) {
  const std::string_view Number = WithoutBlanks(Text);
  double Value = -1;
  const char* End = nullptr;
  if (Number.find_first_not_of("0123456789.") == std::string_view::npos)
    End = std::from_chars(Number.data(), Number.data() + Number.size(), Value, std::chars_format::fixed).ptr;
  if (Number.empty() || End != Number.data() + Number.size() || !(Value >= 0.0 && Value <= 1.0))
    throw TBadArgument(Tr("'{1}' is not a number from 0 to 1", {Text}));
  return Value;
}

// Where --split cuts a reply: 0 for the middle, else the bytes before the
// pause. A point at or beyond the end of the longest reply would cut
// nothing, so it is refused rather than ignored.
size_t SplitPoint(const std::string& Text) {
  return static_cast<size_t>(DecimalNumber(Text, 0, Wire::ReplyLength::DispenseUpperLower - 1));
}

std::chrono::milliseconds Milliseconds(const std::string& Text) {
  return std::chrono::milliseconds(DecimalNumber(Text, 0, 600000));
}

// "K", "K:A" or "K:A:B": the fault's count and up to two parameters.
std::vector<std::string> Fields(const std::string& Text, size_t Most) {
  std::vector<std::string> Parts;
  size_t Start = 0;
  for (size_t Colon; (Colon = Text.find(':', Start)) != std::string::npos; Start = Colon + 1)
    Parts.push_back(Text.substr(Start, Colon - Start));
  Parts.push_back(Text.substr(Start));
  if (Parts.size() > Most) throw TBadArgument(Tr("'{1}' has too many fields", {Text}));
  return Parts;
}

int Times(const std::vector<std::string>& Parts) { return static_cast<int>(DecimalNumber(Parts[0], 1, 1000000)); }

// The answer byte of --odd-answer, the one number written in hexadecimal, as
// the wire's bytes are: an ACK or a NAK there would be a normal answer, not
// an odd one.
uint8_t OddByte(const std::string& Text) {
  const std::string Number(WithoutBlanks(Text));
  char* End = nullptr;
  errno = 0;
  const long Value = std::strtol(Number.c_str(), &End, 16);
  if (Number.empty() || *End != '\0' || errno != 0 || Value < 0 || Value > 255)
    throw TBadArgument(Tr("'{1}' is not a byte in hexadecimal, 0 to FF", {Text}));
  const auto Byte = static_cast<uint8_t>(Value);
  if (Byte == Wire::kAck || Byte == Wire::kNak)
    throw TBadArgument(Tr("'{1}' is ACK or NAK, not an odd answer", {Text}));
  return Byte;
}

using TValueOption = std::function<void(TSimOptions&, const std::string&)>;
using TFlagOption = std::function<void(TSimOptions&)>;

const std::map<std::string, TValueOption>& ValueOptions() {
  static const std::map<std::string, TValueOption> Options = {
      {"--com", [](TSimOptions& O, const std::string& V) { O.Com = static_cast<unsigned>(DecimalNumber(V, 1, 255)); }},
      {"--upper",
       [](TSimOptions& O, const std::string& V) {
         O.Device.Notes.Upper.Notes = static_cast<int>(DecimalNumber(V, 0, 100000));
       }},
      {"--lower",
       [](TSimOptions& O, const std::string& V) {
         O.Device.Notes.Lower.Notes = static_cast<int>(DecimalNumber(V, 0, 100000));
       }},
      {"--seed",
       [](TSimOptions& O, const std::string& V) {
         O.Device.Notes.Seed = static_cast<uint32_t>(DecimalNumber(V, 0, 4294967295L));
       }},
      {"--reject-rate", [](TSimOptions& O, const std::string& V) { O.Device.Notes.RejectRate = Fraction(V); }},
      {"--max-rejects",
       [](TSimOptions& O, const std::string& V) {
         O.Device.Notes.MaxRejects = static_cast<int>(DecimalNumber(V, 0, 99));
       }},
      {"--baud",
       [](TSimOptions& O, const std::string& V) {
         O.Device.BaudRate = static_cast<uint32_t>(DecimalNumber(V, 50, 4000000));
       }},
      {"--ack-turnaround", [](TSimOptions& O, const std::string& V) { O.Device.AckTurnaround = Milliseconds(V); }},
      {"--reply-turnaround", [](TSimOptions& O, const std::string& V) { O.Device.ReplyTurnaround = Milliseconds(V); }},
      {"--reply-sends",
       [](TSimOptions& O, const std::string& V) {
         O.Device.MaxReplySends = static_cast<int>(DecimalNumber(V, 1, 100));
       }},
      {"--nak",
       [](TSimOptions& O, const std::string& V) { O.Faults.push_back(TFault::NakFrames(Times(Fields(V, 1)))); }},
      {"--odd-answer",
       [](TSimOptions& O, const std::string& V) {
         const auto F = Fields(V, 2);
         O.Faults.push_back(TFault::OddAnswers(Times(F), F.size() > 1 ? OddByte(F[1]) : 0x1B));
       }},
      {"--silent",
       [](TSimOptions& O, const std::string& V) { O.Faults.push_back(TFault::SilentAfterAcks(Times(Fields(V, 1)))); }},
      {"--late-ack",
       [](TSimOptions& O, const std::string& V) {
         const auto F = Fields(V, 2);
         TFault Fault = TFault::LateAcks(Times(F));
         if (F.size() > 1) Fault.Pause = Milliseconds(F[1]);
         O.Faults.push_back(Fault);
       }},
      {"--bad-bcc",
       [](TSimOptions& O, const std::string& V) { O.Faults.push_back(TFault::BadBlockChecks(Times(Fields(V, 1)))); }},
      {"--split",
       [](TSimOptions& O, const std::string& V) {
         const auto F = Fields(V, 3);
         TFault Fault = TFault::SplitReplies(Times(F));
         if (F.size() > 1) Fault.SplitAt = SplitPoint(F[1]);
         if (F.size() > 2) Fault.Pause = Milliseconds(F[2]);
         O.Faults.push_back(Fault);
       }},
      {"--trailing",
       [](TSimOptions& O, const std::string& V) {
         const auto F = Fields(V, 2);
         TFault Fault = TFault::TrailingBytes(Times(F));
         if (F.size() > 1) Fault.Count = static_cast<size_t>(DecimalNumber(F[1], 1, 4096));
         O.Faults.push_back(Fault);
       }},
      {"--garbage",
       [](TSimOptions& O, const std::string& V) {
         const auto F = Fields(V, 3);
         TFault Fault = TFault::Garbage(Times(F));
         if (F.size() > 1) Fault.Count = static_cast<size_t>(DecimalNumber(F[1], 1, 4096));
         if (F.size() > 2) Fault.Pause = Milliseconds(F[2]);
         O.Faults.push_back(Fault);
       }},
  };
  return Options;
}

const std::map<std::string, TFlagOption>& FlagOptions() {
  static const std::map<std::string, TFlagOption> Options = {
      {"--no-upper", [](TSimOptions& O) { O.Device.Notes.Upper.Present = false; }},
      {"--no-lower", [](TSimOptions& O) { O.Device.Notes.Lower.Present = false; }},
      {"--unpaced", [](TSimOptions& O) { O.Device.Paced = false; }},
      {"--trace", [](TSimOptions& O) { O.Trace = true; }},
      {"--stats", [](TSimOptions& O) { O.Stats = true; }},
      {"--help", [](TSimOptions& O) { O.Help = true; }},
      {"--version", [](TSimOptions& O) { O.Version = true; }},
  };
  return Options;
}

}  // namespace

std::optional<TSimOptions> ParseSimOptions(const std::vector<std::string>& Arguments, std::string& Error) {
  TSimOptions Options;
  for (size_t i = 0; i < Arguments.size(); ++i) {
    std::string Name = Arguments[i];
    std::optional<std::string> Value;
    if (const size_t Equals = Name.find('='); Equals != std::string::npos) {
      Value = Name.substr(Equals + 1);
      Name.resize(Equals);
    }
    try {
      if (auto Flag = FlagOptions().find(Name); Flag != FlagOptions().end() && !Value) {
        Flag->second(Options);
        continue;
      }
      auto Option = ValueOptions().find(Name);
      if (Option == ValueOptions().end()) throw TBadArgument(Tr("unknown option"));
      if (!Value) {
        if (i + 1 == Arguments.size()) throw TBadArgument(Tr("needs a value"));
        Value = Arguments[++i];
      }
      Option->second(Options, *Value);
    } catch (const std::invalid_argument& Mistake) {
      Error = Name + ": " + Mistake.what();
      return std::nullopt;
    }
  }
  return Options;
}

std::string SimUsage() {
  return Tr(R"(Usage: kesmar-sim [options]
A virtual Tovrin Kesmar dispenser on a pseudo-terminal, published as a COM
port for the console and the driver. Stop it with Ctrl+C.

Port and line:
  --com N                 publish as COM port N (1-255; default 2)
  --baud N                pace the device's bytes at N baud (default 9600)
  --unpaced               send every burst at once
  --ack-turnaround MS     frame received to ACK or NAK (default 2)
  --reply-turnaround MS   ACK sent, or host's NAK received, to reply (default 10)
  --reply-sends N         send a reply at most N times when the host NAKs it (default 3)
Cassettes:
  --upper N, --lower N    notes in the upper and lower cassette (default 500 each)
  --no-upper, --no-lower  that cassette is not in place
  --reject-rate R         chance (0 to 1) that a picked note is rejected (default 0)
  --seed N                seed of the rejects and of the noise (default 1)
  --max-rejects N         more rejects than N stop a dispense (default 10)
Faults, each for the next K occasions:
  --nak K                 answer K good frames with NAK
  --odd-answer K[:HEX]    answer K frames with a byte that is neither ACK nor NAK (default 1B)
  --silent K              ACK K frames and send no reply
  --late-ack K[:MS]       ACK K good frames MS late (default 500), then carry them out and reply
  --bad-bcc K             send K replies with a wrong block check
  --split K[:AT[:MS]]     send K replies in two pieces: AT bytes (0-20, default 0: half), a pause
                          of MS (default 350); a reply of AT bytes or fewer goes out whole
  --trailing K[:N]        follow K replies with N extra bytes (default 3)
  --garbage K[:N[:MS]]    after K exchanges, send N noise bytes (default 8) MS later (default 50)
Output:
  --trace                 print every byte on the wire: time, direction, bytes
  --stats                 when stopped, print what the device did: frames, NAKs,
                          commands, replies sent and taken, notes dispensed and rejected
  --help                  print this text
  --version               print the version
)");
}
