// The scenario as a whole: the file, its [cassettes] and its [[event]] list.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Scenario.h"
#include "ScenarioEvent.h"
#include "ScenarioValues.h"
#include "Translate.h"

namespace {

// The same limits as --upper, --lower, --seed and --max-rejects.
constexpr int64_t kMostNotes = 100000;

// Changes only what the table mentions. Keys are checked first, so a misspelt one is refused
// instead of being silently ignored.
void ReadCassette(const toml::table& Table, TCassette& Cassette) {
  OnlyKeys(Table, {"notes", "present", "jam_after", "jam_cause"});
  if (const toml::node* Notes = Table.get("notes"))
    Cassette.Notes = static_cast<int>(WholeNumber(*Notes, "notes", 0, kMostNotes));
  if (const toml::node* Present = Table.get("present")) Cassette.Present = Truth(*Present, "present");
  if (const toml::node* JamAfter = Table.get("jam_after"))
    Cassette.NotesBeforeJam = static_cast<int>(WholeNumber(*JamAfter, "jam_after", 0, kMostNotes));
  if (const toml::node* JamCause = Table.get("jam_cause")) Cassette.JamCause = CauseOfCode(*JamCause, "jam_cause");
}

// With only lower = { notes = 20 } the lower cassette gets 20 notes, and the upper one, the seed
// and the rest keep what the device had.
void ReadCassettes(const toml::table& Table, TNotePathConfig& Notes) {
  OnlyKeys(Table, {"upper", "lower", "reject_rate", "seed", "max_rejects"});
  if (const toml::node* Upper = Table.get("upper")) ReadCassette(TableAt(*Upper, "upper"), Notes.Upper);
  if (const toml::node* Lower = Table.get("lower")) ReadCassette(TableAt(*Lower, "lower"), Notes.Lower);
  if (const toml::node* Rate = Table.get("reject_rate")) Notes.RejectRate = Fraction(*Rate, "reject_rate");
  // The upper limit is the largest uint32_t, so the cast loses nothing.
  if (const toml::node* Seed = Table.get("seed"))
    Notes.Seed = static_cast<uint32_t>(WholeNumber(*Seed, "seed", 0, 4294967295L));
  if (const toml::node* Most = Table.get("max_rejects"))
    Notes.MaxRejects = static_cast<int>(WholeNumber(*Most, "max_rejects", 0, 99));
}

// Rules are added in the order the events stand in the file. A single [event] table is no array
// and is refused.
void ReadEvents(const toml::node& Node, TFaultPlan& Faults) {
  const toml::array* Events = Node.as_array();
  if (!Events) Refuse(Node.source(), Tr("event must be a list of tables, each headed [[event]]"));
  for (const toml::node& Event : *Events) Faults.Add(ReadEvent(TableAt(Event, "event")));
}

}  // namespace

void ReadScenario(std::string_view Text, const std::string& Path, TVirtualDispenserConfig& Device) {
  toml::table Scenario;
  try {
    // Path is handed to the parser so that each node's source carries it, and Refuse can name the
    // file later.
    Scenario = toml::parse(Text, Path);
  } catch (const toml::parse_error& Mistake) {
    // Recast as a TScenarioError, so that callers see syntax mistakes and wrong values in one
    // form.
    Refuse(Mistake.source(), std::string(Mistake.description()));
  }
  OnlyKeys(Scenario, {"cassettes", "event"});
  // Read whole before Device is changed: a mistake leaves it as it was.
  TVirtualDispenserConfig Read = Device;
  if (const toml::node* Cassettes = Scenario.get("cassettes"))
    ReadCassettes(TableAt(*Cassettes, "cassettes"), Read.Notes);
  if (const toml::node* Events = Scenario.get("event")) ReadEvents(*Events, Read.Faults);
  Device = Read;
}

void ReadScenarioFile(const std::string& Path, TVirtualDispenserConfig& Device) {
  // A folder opens as a file does, and reads as an empty one.
  std::error_code Unknown;
  // The error code form does not throw: a path that cannot be examined counts as no folder here,
  // and opening it then reports the trouble.
  if (std::filesystem::is_directory(Path, Unknown))
    throw TScenarioError(Tr("{1}: is a folder, not a scenario", {Path}));
  std::ifstream File(Path, std::ios::binary);
  if (!File) throw TScenarioError(Tr("{1}: cannot be read: {2}", {Path, std::strerror(errno)}));
  std::ostringstream Text;
  // An empty file gives an empty text, which is valid TOML and leaves Device unchanged.
  Text << File.rdbuf();
  ReadScenario(Text.str(), Path, Device);
}
