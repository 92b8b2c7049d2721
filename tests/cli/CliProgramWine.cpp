// kesmar-cli.exe under Wine (KESMAR_CLI_EXE names it), in the prefix that
// WINEPREFIX names; COM N is the prefix's link dosdevices/comN, as Wine
// opens \\.\COMN.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "CliProgram.h"

namespace {

// An empty value is refused like an unset one: an empty WINEPREFIX would make ComLink a relative
// path, dosdevices/com3 for port 3.
std::string Variable(const char* Name) {
  const char* Value = std::getenv(Name);
  if (Value == nullptr || *Value == '\0') throw std::runtime_error(std::string(Name) + " is not set");
  return Value;
}

std::filesystem::path ComLink(unsigned Port) {
  return std::filesystem::path(Variable("WINEPREFIX")) / "dosdevices" / ("com" + std::to_string(Port));
}

}  // namespace

std::unique_ptr<TChildProcess> StartCliProgram(const std::vector<std::string>& Arguments) {
  // KESMAR_WINE_RUN is the program started; the .exe is its first argument, ahead of those meant
  // for kesmar-cli.
  std::vector<std::string> Command = {Variable("KESMAR_CLI_EXE")};
  Command.insert(Command.end(), Arguments.begin(), Arguments.end());
  return std::make_unique<TChildProcess>(KESMAR_WINE_RUN, Command);
}

void ReachPort(unsigned Port, const std::string& Device) {
  // create_symlink fails if the name is taken, so an old link goes first; removing a missing one
  // is no error.
  std::filesystem::remove(ComLink(Port));
  std::filesystem::create_symlink(Device, ComLink(Port));
}

void LeavePort(unsigned Port) {
  // A failed removal is passed over, as CliTest's destructor calls this and an exception leaving
  // it would end the test program.
  std::error_code Ignored;
  std::filesystem::remove(ComLink(Port), Ignored);
}

std::string LinuxText(std::string Text) {
  std::string Lines;
  Lines.reserve(Text.size());
  for (size_t At = 0; At < Text.size(); ++At) {
    if (Text[At] == '\n' && (At == 0 || Text[At - 1] != '\r'))
      throw std::runtime_error("a line ended by LF alone, not CR LF, at byte " + std::to_string(At) + " of:\n" + Text);
    // Only a CR right before LF is dropped: "a\r\nb\r" becomes "a\nb\r".
    if (Text[At] != '\r' || At + 1 == Text.size() || Text[At + 1] != '\n') Lines += Text[At];
  }
  return Lines;
}

// C:\users\... is the prefix's drive_c/users/...
std::string HostPath(const std::string& ProgramPath) {
  if (ProgramPath.size() < 3 || (ProgramPath.compare(0, 3, "C:\\") != 0 && ProgramPath.compare(0, 3, "c:\\") != 0))
    return ProgramPath;
  // Cutting all of "C:\" leaves a relative path; with a leading slash, the / operator below would
  // discard the prefix.
  std::string Rest = ProgramPath.substr(3);
  for (char& Character : Rest)
    if (Character == '\\') Character = '/';
  return (std::filesystem::path(Variable("WINEPREFIX")) / "drive_c" / Rest).string();
}
