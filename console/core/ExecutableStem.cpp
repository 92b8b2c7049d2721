#include "ExecutableStem.h"

std::filesystem::path::string_type ExecutableStem(const std::filesystem::path& Executable) {
  const std::filesystem::path::string_type Name = Executable.filename().native();
  // "a.b.exe" gives "a"; without a full stop, find returns npos and the whole name stays.
  return Name.substr(0, Name.find(std::filesystem::path::value_type('.')));
}
