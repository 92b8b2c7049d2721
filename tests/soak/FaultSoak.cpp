#include "FaultSoak.h"

#include <algorithm>
#include <random>
#include <sstream>

#include "Dispenser.h"
#include "LineDispenser.h"
#include "Protocol.h"
#include "SoakCommands.h"
#include "VirtualLine.h"

namespace {

using std::chrono::milliseconds;

constexpr size_t kViolationsKept = 10;

// Each line's device gives up on a reply after one to three sends, so that
// attempts after a NAK meet silence too.
TVirtualDispenserConfig DeviceConfig(uint32_t Seed) {
  TVirtualDispenserConfig Config;
  Config.Notes.RejectRate = 0.05;
  Config.Notes.Seed = Seed;
  Config.MaxReplySends = 1 + static_cast<int>(Seed % 3);
  return Config;
}

// The line, the device at its far end, the driver and the oracle's host.
struct TSegment {
  explicit TSegment(uint32_t Seed) : Device(DeviceConfig(Seed)) {
    Driver.OnMessage = [this](int32_t Code, const std::string& Text) { Log.push_back({Code, Text}); };
    Driver.FPortNumber = 1;
    Driver.OpenPort();
  }

  // Hands the model every byte the device has put on the line since the
  // last call, each with the time it arrives.
  void FeedModel() {
    for (const TWireEvent& Event : Device.Wire(WireSeen)) {
      if (Event.Direction != TDirection::DeviceToHost) continue;
      const TWireBurst Burst{Event.At, Event.Bytes, kSpacing};
      for (size_t i = 0; i < Burst.Bytes.size(); ++i) Model.Arrive(Burst.ByteTime(i), Burst.Bytes[i]);
    }
    WireSeen = Device.WireMark();
  }

  static inline const std::chrono::nanoseconds kSpacing = Wire::ByteTime(TVirtualDispenserConfig{}.BaudRate);

  TLineDispenser Device;
  TVirtualLine Line{&Device};
  TDispenser Driver{Line, Line};
  THostModel Model{Line.Now()};
  uint64_t WireSeen = 0;
  std::vector<TReport> Log;
};

TFault RandomFault(TFaultKind Kind, std::mt19937& Random) {
  TFault Fault{.Kind = Kind, .Times = 1 + static_cast<int>(Random() % 3)};
  Fault.Byte = static_cast<uint8_t>(Random());  // any odd answer, ACK and NAK among them
  Fault.SplitAt = Random() % 22;                // 0 is half the reply
  // Both sides of the 300 and 400 ms limits. Never 0: noise sent the very
  // instant the host's ACK ends the exchange would reach the host model, which
  // knows every byte in advance, at the same instant as the host's last read
  // ends, where the line delivers it after that read (it comes of the ACK).
  Fault.Pause = milliseconds(1 + Random() % 800);
  Fault.Count = 1 + Random() % 8;
  return Fault;
}

std::string Codes(const std::vector<TReport>& Lines) {
  std::string Text;
  for (const TReport& Line : Lines) Text.append(" ").append(std::to_string(Line.Code));
  return Text;
}

std::string Writes(const std::vector<TTimedBytes>& Writes) {
  std::ostringstream Text;
  for (const TTimedBytes& Write : Writes) Text << " [" << Write.At.count() << " us:" << Write.Bytes.size() << " bytes]";
  return Text.str();
}

// A reply the device means as one: the expected length, its lead bytes and
// the command byte echoed.
bool DeviceMeant(const std::vector<uint8_t>& Reply, const TSoakCommand& Command) {
  return Reply.size() == Command.ReplyLength && Reply[0] == 0x01 && Reply[1] == 0x50 && Reply[2] == 0x02 &&
         Reply[3] == Command.Byte;
}

// The lines the command must have logged: its outgoing line and the
// exchange's, word for word; after a success the result line and, for a
// known cause, one error-cause line (other suites check their words), or,
// for an accepted reply too short for the command's fields, only the line
// that says so.
std::string CheckLog(const std::vector<TReport>& Log, const TSoakCommand& Command, const TExpectedExchange& Expected) {
  const size_t Exchange = 1 + Expected.Lines.size();
  const size_t Decoded = Log.size() > Exchange ? Log.size() - Exchange : 0;
  bool Holds = Log.size() >= Exchange && Log[0].Code == Command.Outgoing &&
               std::equal(Expected.Lines.begin(), Expected.Lines.end(), Log.begin() + 1);
  if (Expected.Succeeds() && Expected.Reply.size() < Command.ReplyLength)
    Holds = Holds && Decoded == 1 && Log[Exchange].Code == 311;
  else if (Expected.Succeeds())
    Holds = Holds && (Decoded == 1 || Decoded == 2) && Log[Exchange].Code == Command.Result &&
            (Decoded == 1 || (Log[Exchange + 1].Code >= 110 && Log[Exchange + 1].Code <= 136));
  else
    Holds = Holds && Decoded == 0;
  if (Holds) return {};
  std::vector<TReport> Lines{{Command.Outgoing, ""}};
  Lines.insert(Lines.end(), Expected.Lines.begin(), Expected.Lines.end());
  std::string Text =
      "log" + Codes(Log) + ", expected" + Codes(Lines) + (Expected.Succeeds() ? " then the result line" : "");
  for (size_t i = 1; i < std::min(Log.size(), Lines.size()); ++i)
    if (!(Log[i] == Lines[i]))
      return Text + "; line " + std::to_string(i) + " reads \"" + Log[i].Text + "\", expected \"" + Lines[i].Text +
             "\"";
  return Text;
}

class TSoak {
 public:
  explicit TSoak(const TSoakOptions& Options) : FOptions(Options), FRandom(Options.Seed) {
    FReport.Seed = Options.Seed;
  }

  TSoakReport Run() {
    for (size_t Done = 0; Done < FOptions.Commands; Done += FOptions.CommandsPerLine) {
      TSegment Segment(static_cast<uint32_t>(FRandom()));
      for (size_t i = Done; i < std::min(FOptions.Commands, Done + FOptions.CommandsPerLine); ++i) Step(Segment, i);
      FReport.VirtualTime += Segment.Line.Elapsed();
    }
    FReport.Commands = FOptions.Commands;
    return FReport;
  }

 private:
  void Step(TSegment& Segment, size_t Index) {
    Segment.Line.Advance(milliseconds(FRandom() % 500));
    if (FRandom() % 20 == 0) {
      std::vector<uint8_t> Noise(1 + FRandom() % 8);
      for (uint8_t& Byte : Noise) Byte = static_cast<uint8_t>(FRandom());
      Segment.Device.SendUnprompted(Segment.Line, std::move(Noise));
      ++FReport.UnpromptedNoise;
    }
    std::array<int, kFaultKinds> Injected{};
    if (FRandom() % 10 < 6) {
      for (int Kinds = 1 + FRandom() % 3; Kinds > 0; --Kinds) {
        const auto Kind = static_cast<TFaultKind>(FRandom() % kFaultKinds);
        const TFault Fault = RandomFault(Kind, FRandom);
        Segment.Device.Inject(Fault);
        Injected[static_cast<size_t>(Kind)] = Fault.Times;
        ++FReport.FaultsArmed[static_cast<size_t>(Kind)];
      }
    }
    const TSoakCall Call = TSoakCall::Random(FRandom);
    const TVirtualTime Start = Segment.Line.Elapsed();
    const size_t WritesBefore = Segment.Line.Writes().size();
    const TBuffer DataBefore = Segment.Driver.FData;
    Segment.Log.clear();

    const bool Result = Call.Run(Segment.Driver);

    // Faults the command left unused do not carry over to the next one.
    for (size_t Kind = 0; Kind < kFaultKinds; ++Kind)
      if (Injected[Kind] > 0) Segment.Device.Inject({.Kind = static_cast<TFaultKind>(Kind), .Times = 0});
    Segment.FeedModel();
    const TExpectedExchange Expected = Segment.Model.Exchange(Start, Call.Frame(), Call.Command->ReplyLength);
    ++FReport.Ends[static_cast<size_t>(Expected.End)];
    if (Expected.Succeeds() && !DeviceMeant(Expected.Reply, *Call.Command)) ++FReport.ForeignReplies;
    const TVirtualTime Took = Segment.Line.Elapsed() - Start;
    FReport.Longest = std::max(FReport.Longest, Took);

    std::vector<TTimedBytes> Written;
    for (size_t i = WritesBefore; i < Segment.Line.Writes().size(); ++i)
      Written.push_back({Segment.Line.Writes()[i].At, Segment.Line.Writes()[i].Bytes});

    auto Violation = [&](const std::string& What) {
      if (FReport.ViolationCount++ < kViolationsKept)
        FReport.Violations.push_back("command " + std::to_string(Index) + " (" + Call.Command->Name + ", " +
                                     ExchangeEndName(Expected.End) + "): " + What);
    };
    if (Result != Expected.Succeeds())
      Violation(std::string("result ") + (Result ? "true" : "false") + " where the device's bytes call for " +
                (Expected.Succeeds() ? "true" : "false"));
    if (const std::string Log = CheckLog(Segment.Log, *Call.Command, Expected); !Log.empty()) Violation(Log);
    if (Written != Expected.Writes) Violation("wrote" + Writes(Written) + ", expected" + Writes(Expected.Writes));
    if (Segment.Line.Elapsed() != Expected.Ended)
      Violation("ended at " + std::to_string(Segment.Line.Elapsed().count()) + " us, expected " +
                std::to_string(Expected.Ended.count()) + " us");
    if (Took > kLongestCommand) Violation("lasted " + std::to_string(Took.count()) + " us");
    CheckData(Segment.Driver, DataBefore, Expected, Violation);
  }

  template <typename TViolation>
  void CheckData(const TDispenser& Driver, const TBuffer& Before, const TExpectedExchange& Expected,
                 TViolation& Violation) {
    if (!Expected.Succeeds()) {
      if (Driver.FData != Before) Violation("FData changed without a good reply");
      return;
    }
    const std::vector<uint8_t>& Reply = Expected.Reply;
    if (Reply.size() < 5) return;
    if (!std::equal(Reply.begin() + 3, Reply.end() - 2, Driver.FData.begin()) || Driver.FDataLength != Reply.size() - 5)
      Violation("FData does not hold the accepted reply's payload");
  }

  TSoakOptions FOptions;
  std::mt19937 FRandom;
  TSoakReport FReport;
};

}  // namespace

const char* SoakFaultName(TFaultKind Kind) {
  switch (Kind) {
    case TFaultKind::NakFrame: return "nak";
    case TFaultKind::OddAnswer: return "odd-first-byte";
    case TFaultKind::SilentAfterAck: return "silent-after-ack";
    case TFaultKind::BadBlockCheck: return "bad-block-check";
    case TFaultKind::SplitReply: return "split-reply";
    case TFaultKind::TrailingBytes: return "padded-reply";
    case TFaultKind::GarbageAfterExchange: return "garbage-after-exchange";
    case TFaultKind::LateAck: return "late-ack";
    case TFaultKind::WrongCause: return "wrong-cause";
  }
  return "?";
}

TSoakReport RunFaultSoak(const TSoakOptions& Options) { return TSoak(Options).Run(); }

void PrintSoakReport(const TSoakReport& Report, std::ostream& Out) {
  Out << "fault soak: seed " << Report.Seed << ", " << Report.Commands << " commands, "
      << std::chrono::duration_cast<std::chrono::seconds>(Report.VirtualTime).count() << " s of virtual time\n";
  Out << "  commands with the fault armed:";
  for (size_t Kind = 0; Kind < kFaultKinds; ++Kind)
    Out << " " << SoakFaultName(static_cast<TFaultKind>(Kind)) << " " << Report.FaultsArmed[Kind];
  Out << ", unprompted noise " << Report.UnpromptedNoise << "\n  outcomes:";
  for (size_t End = 0; End < Report.Ends.size(); ++End)
    Out << " " << ExchangeEndName(static_cast<TExchangeEnd>(End)) << " " << Report.Ends[End] << ",";
  Out << " of them replies the device did not mean " << Report.ForeignReplies << "\n";
  Out << "  longest command " << std::chrono::duration_cast<milliseconds>(Report.Longest).count() << " ms (limit "
      << std::chrono::duration_cast<milliseconds>(kLongestCommand).count() << " ms)\n";
  Out << "  violations: " << Report.ViolationCount << "\n";
  for (const std::string& Violation : Report.Violations) Out << "    " << Violation << "\n";
}
