#include "CommandWords.h"

#include <algorithm>
#include <charconv>

#include "Dispenser.h"
#include "Protocol.h"
#include "UsageError.h"

namespace {

struct TWordName {
  const char* Name;
  TCommandKind Kind;
  int Counts;  // how many counts follow the name
};

constexpr TWordName kWords[] = {
    {"status", TCommandKind::Status, 0},
    {"purge", TCommandKind::Purge, 0},
    {"test-upper", TCommandKind::TestUpper, 0},
    {"test-lower", TCommandKind::TestLower, 0},
    {"dispense-upper", TCommandKind::DispenseUpper, 1},
    {"dispense-lower", TCommandKind::DispenseLower, 1},
    {"dispense-both", TCommandKind::DispenseBoth, 2},
    {"read", TCommandKind::Read, 0},
};

const TWordName& NameOf(TCommandKind Kind) {
  return *std::find_if(std::begin(kWords), std::end(kWords), [Kind](const TWordName& W) { return W.Kind == Kind; });
}

std::vector<std::string> Tokens(const std::vector<std::string>& Pieces) {
  std::vector<std::string> Found;
  for (const std::string& Piece : Pieces) {
    std::string Token;
    for (char Character : Piece + " ") {
      if (Character == ' ' || Character == ',' || Character == '\t' || Character == '\n') {
        if (!Token.empty()) Found.push_back(Token);
        Token.clear();
      } else {
        Token += Character;
      }
    }
  }
  return Found;
}

uint8_t Count(const std::string& Name, const std::string& Text, int Low) {
  int Value = -1;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (Error != std::errc() || End != Text.data() + Text.size() || Value < Low || Value > Wire::kMaxCount)
    throw TUsageError(Name + ": '" + Text + "' is not a note count from " + std::to_string(Low) + " to " +
                      std::to_string(Wire::kMaxCount));
  return static_cast<uint8_t>(Value);
}

}  // namespace

std::string TCommandWord::Text() const {
  std::string Written = NameOf(Kind).Name;
  if (Kind == TCommandKind::DispenseUpper || Kind == TCommandKind::DispenseBoth) Written.append(" ").append(std::to_string(Upper));
  if (Kind == TCommandKind::DispenseLower || Kind == TCommandKind::DispenseBoth) Written.append(" ").append(std::to_string(Lower));
  return Written;
}

std::vector<TCommandWord> ParseCommandWords(const std::vector<std::string>& Pieces) {
  const std::vector<std::string> Words = Tokens(Pieces);
  std::vector<TCommandWord> Commands;
  for (size_t i = 0; i < Words.size();) {
    const std::string& Name = Words[i++];
    const auto Found = std::find_if(std::begin(kWords), std::end(kWords),
                                    [&Name](const TWordName& W) { return Name == W.Name; });
    if (Found == std::end(kWords)) throw TUsageError("'" + Name + "' is not a command");
    if (Words.size() - i < static_cast<size_t>(Found->Counts))
      throw TUsageError(Name + " needs " + (Found->Counts == 1 ? "a note count" : "two note counts, upper and lower"));
    TCommandWord Command{Found->Kind};
    switch (Found->Kind) {
      case TCommandKind::DispenseUpper: Command.Upper = Count(Name, Words[i++], Wire::kMinCount); break;
      case TCommandKind::DispenseLower: Command.Lower = Count(Name, Words[i++], Wire::kMinCount); break;
      case TCommandKind::DispenseBoth:
        Command.Upper = Count(Name, Words[i++], 0);
        Command.Lower = Count(Name, Words[i++], 0);
        if (Command.NotesAsked() == 0) throw TUsageError(Name + ": asks for no note at all");
        break;
      default: break;
    }
    Commands.push_back(Command);
  }
  return Commands;
}

bool RunCommandWord(TDispenser& Driver, const TCommandWord& Word) {
  switch (Word.Kind) {
    case TCommandKind::Status: return Driver.GetStatus();
    case TCommandKind::Purge: return Driver.Purge();
    case TCommandKind::TestUpper: return Driver.TestUpper();
    case TCommandKind::TestLower: return Driver.TestLower();
    case TCommandKind::DispenseUpper: return Driver.DispenseUpper(Word.Upper);
    case TCommandKind::DispenseLower: return Driver.DispenseLower(Word.Lower);
    case TCommandKind::DispenseBoth: return Driver.DispenseUpperLower(Word.Upper, Word.Lower);
    case TCommandKind::Read: Driver.ReadPort(); return true;
  }
  return false;
}

std::string CommandWordsHelp() {
  return R"(Commands (run in order on one open port):
  status              the error cause and the two sensor bytes
  purge               purge the note path
  test-upper          one-bill test of the upper cassette
  test-lower          one-bill test of the lower cassette
  dispense-upper N    dispense N notes (1-60) from the upper cassette
  dispense-lower N    dispense N notes (1-60) from the lower cassette
  dispense-both U L   dispense U and L notes (0-60 each, not both 0)
  read                show whatever bytes wait on the line
)";
}
