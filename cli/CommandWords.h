#pragma once
// The dispenser commands by name, as the command line and a burn-in sequence
// write them: "status", "purge", "test-upper", "test-lower",
// "dispense-upper N", "dispense-lower N", "dispense-both U L" and "read" (the
// raw read of whatever waits on the line).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CommandTable.h"

class TPortSession;

struct TCommandWord {
  std::optional<TCommandId> Command;  // none: the raw read
  uint8_t Upper = 0;                  // notes asked of the upper cassette
  uint8_t Lower = 0;                  // notes asked of the lower cassette

  // The command as it is written, e.g. "dispense-both 1 1".
  std::string Text() const;
  int NotesAsked() const { return Upper + Lower; }
  bool operator==(const TCommandWord&) const = default;
};

// Reads the commands from pieces of a command line. A piece may hold several
// commands and their counts, separated by spaces or commas, so
// {"status", "dispense-upper 5"}, {"status", "dispense-upper", "5"} and
// {"status, dispense-upper 5"} are the same. A count outside what the device
// accepts is refused here (TUsageError), never passed on cut to 8 bits. A
// word that is no command is refused with the command, or the name among
// OtherNames (the program's subcommands), it looks like a slip of.
std::vector<TCommandWord> ParseCommandWords(const std::vector<std::string>& Pieces,
                                            const std::vector<std::string>& OtherNames = {});

// Runs the command on the session's driver; its Boolean result. The raw read
// has none and returns true; a failure it raises is noted in the journal and
// goes on to the caller.
bool RunCommandWord(TPortSession& Session, const TCommandWord& Word);

// The usage lines that list the commands, for --help and the manual.
std::string CommandWordsHelp();
