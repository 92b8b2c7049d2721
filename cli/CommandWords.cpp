#include "CommandWords.h"

#include <algorithm>

#include "DecimalNumber.h"
#include "Dispenser.h"
#include "NearestName.h"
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

// A note count is a number as the options' numbers are: "05" is five.
uint8_t Count(const std::string& Name, const std::string& Text, int Low) {
  try {
    return static_cast<uint8_t>(DecimalNumber(Text, Low, Wire::kMaxCount));
  } catch (const TBadNumber& Bad) {
    throw TUsageError(Name + ": the note count " + Bad.what());
  }
}

std::string NotACommand(const std::string& Word, const std::vector<std::string>& OtherNames) {
  std::vector<std::string> Names(OtherNames);
  for (const TWordName& Known : kWords) Names.push_back(Known.Name);
  const std::string Meant = NearestName(Word, Names);
  return "'" + Word + "' is not a command" + (Meant.empty() ? "" : "; did you mean " + Meant + "?");
}

}  // namespace

std::string TCommandWord::Text() const {
  std::string Written = NameOf(Kind).Name;
  if (Kind == TCommandKind::DispenseUpper || Kind == TCommandKind::DispenseBoth) Written.append(" ").append(std::to_string(Upper));
  if (Kind == TCommandKind::DispenseLower || Kind == TCommandKind::DispenseBoth) Written.append(" ").append(std::to_string(Lower));
  return Written;
}

std::vector<TCommandWord> ParseCommandWords(const std::vector<std::string>& Pieces,
                                            const std::vector<std::string>& OtherNames) {
  const std::vector<std::string> Words = Tokens(Pieces);
  std::vector<TCommandWord> Commands;
  for (size_t i = 0; i < Words.size();) {
    const std::string& Name = Words[i++];
    const auto Found = std::find_if(std::begin(kWords), std::end(kWords),
                                    [&Name](const TWordName& W) { return Name == W.Name; });
    if (Found == std::end(kWords)) throw TUsageError(NotACommand(Name, OtherNames));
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
