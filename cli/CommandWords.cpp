/*
 * Turns written commands into typed ones, writes them back as text and runs them on a session.
 * ParseCommandWords cuts its pieces into words, looks each name up in the command table and lets
 * ReadCounts take the counts that follow, moving a shared index on. The first bad name or count
 * throws TUsageError, so the caller gets the whole list or none of it. The raw read stands outside
 * the table, as a command word without a command id.
 */
#include "CommandWords.h"

#include <algorithm>
#include <cstdio>

#include "DecimalNumber.h"
#include "Dispenser.h"
#include "NearestName.h"
#include "PortSession.h"
#include "Protocol.h"
#include "Translate.h"
#include "UsageError.h"

namespace {

// The raw read is the command line's own: no command of the device.
constexpr const char* kReadWord = "read";

// The match is exact, letter case included; null when no row has the name.
const TCommandRow* FindCommand(const std::string& Name) {
  const auto Rows = CommandRows();
  const auto Found =
      std::find_if(Rows.begin(), Rows.end(), [&Name](const TCommandRow& Row) { return Name == Row.Word; });
  return Found == Rows.end() ? nullptr : &*Found;
}

int CountsOf(TCountsTaken Counts) {
  switch (Counts) {
    case TCountsTaken::None: return 0;
    case TCountsTaken::Upper:
    case TCountsTaken::Lower: return 1;
    case TCountsTaken::UpperAndLower: return 2;
  }
  return 0;
}

std::vector<std::string> Tokens(const std::vector<std::string>& Pieces) {
  std::vector<std::string> Found;
  for (const std::string& Piece : Pieces) {
    std::string Token;
    // The added blank ends the piece's last word, which would otherwise be lost. Empty words are
    // dropped, so "status, read" gives two words although a comma and a blank stand between them.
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
    // The range is checked before the cast, so a count is refused rather than cut to its low 8
    // bits, which would make 44 of 300.
    return static_cast<uint8_t>(DecimalNumber(Text, Low, Wire::kMaxCount));
  } catch (const TBadNumber& Bad) {
    throw TUsageError(Tr("{1}: the note count {2}", {Name, Bad.what()}));
  }
}

// The suggestion is sought among the caller's other names, the table's commands and the raw read;
// an empty answer leaves it out of the message.
std::string NotACommand(const std::string& Word, const std::vector<std::string>& OtherNames) {
  std::vector<std::string> Names(OtherNames);
  for (const TCommandRow& Row : CommandRows()) Names.push_back(Row.Word);
  Names.push_back(kReadWord);
  const std::string Meant = NearestName(Word, Names);
  return Meant.empty() ? Tr("'{1}' is not a command", {Word})
                       : Tr("'{1}' is not a command; did you mean {2}?", {Word, Meant});
}

// Reads the counts Row takes from Words at Next on.
void ReadCounts(const TCommandRow& Row, const std::vector<std::string>& Words, size_t& Next, TCommandWord& Command) {
  const std::string Name = Row.Word;
  const int Wanted = CountsOf(Row.Counts);
  // Next is at most Words.size() here, so the subtraction can't wrap. For "dispense-both 5" one
  // word is left where two are wanted, and this throws before any count is read.
  if (Words.size() - Next < static_cast<size_t>(Wanted))
    throw TUsageError(Wanted == 1 ? Tr("{1} needs a note count", {Name})
                                  : Tr("{1} needs two note counts, upper and lower", {Name}));
  switch (Row.Counts) {
    case TCountsTaken::None: break;
    case TCountsTaken::Upper: Command.Upper = Count(Name, Words[Next++], Wire::kMinCount); break;
    case TCountsTaken::Lower: Command.Lower = Count(Name, Words[Next++], Wire::kMinCount); break;
    case TCountsTaken::UpperAndLower:
      // Either count may be 0 by itself, so "dispense-both 0 3" passes this range; the sum is
      // checked below, which refuses "dispense-both 0 0". Separate statements keep the order of
      // reading: upper, then lower.
      Command.Upper = Count(Name, Words[Next++], 0);
      Command.Lower = Count(Name, Words[Next++], 0);
      if (Command.NotesAsked() == 0) throw TUsageError(Tr("{1}: asks for no note at all", {Name}));
      break;
  }
}

}  // namespace

// Writes only the counts the command's row takes, in the order ReadCounts reads them, so the text
// of a parsed command parses back to an equal one.
std::string TCommandWord::Text() const {
  if (!Command) return kReadWord;
  const TCommandRow& Row = CommandRow(*Command);
  std::string Written = Row.Word;
  if (Row.Counts == TCountsTaken::Upper || Row.Counts == TCountsTaken::UpperAndLower)
    Written.append(" ").append(std::to_string(Upper));
  if (Row.Counts == TCountsTaken::Lower || Row.Counts == TCountsTaken::UpperAndLower)
    Written.append(" ").append(std::to_string(Lower));
  return Written;
}

std::vector<TCommandWord> ParseCommandWords(const std::vector<std::string>& Pieces,
                                            const std::vector<std::string>& OtherNames) {
  const std::vector<std::string> Words = Tokens(Pieces);
  std::vector<TCommandWord> Commands;
  // The loop has no step of its own: the name moves i on by one and ReadCounts by the counts it
  // takes. For "dispense-both 1 2 read", i goes from 0 to 1, to 3, and to 4 after the raw read.
  for (size_t i = 0; i < Words.size();) {
    const std::string& Name = Words[i++];
    if (Name == kReadWord) {
      // An empty command word is the raw read: no id and both counts 0.
      Commands.push_back({});
      continue;
    }
    const TCommandRow* Row = FindCommand(Name);
    if (!Row) throw TUsageError(NotACommand(Name, OtherNames));
    TCommandWord Command{Row->Id};
    ReadCounts(*Row, Words, i, Command);
    Commands.push_back(Command);
  }
  return Commands;
}

bool RunCommandWord(TPortSession& Session, const TCommandWord& Word) {
  // Both counts are passed whatever the command; one that a parsed command doesn't take is still
  // 0.
  if (Word.Command) return Session.Driver().Run(*Word.Command, Word.Upper, Word.Lower);
  Session.ReadPort();
  return true;
}

std::string CommandWordsHelp() {
  std::string Help = Tr("Commands (run in order on one open port):\n");
  const auto Line = [&Help](const char* Usage, const std::string& What) {
    char Text[320];
    // The usage is padded to 20 columns so that the help texts line up; a longer one pushes its
    // text to the right and isn't cut.
    std::snprintf(Text, sizeof Text, "  %-20s%s\n", Usage, What.c_str());
    Help += Text;
  };
  for (const TCommandRow& Row : CommandRows()) Line(Row.Usage, Tr(Row.Help));
  Line(kReadWord, Tr("show whatever bytes wait on the line"));
  return Help;
}
