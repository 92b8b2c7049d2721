// kesmar-wine-ports: the Linux side of the Windows tests under Wine. It
// serves COM ports in the Wine prefix ($WINEPREFIX/dosdevices/comN, which
// Wine opens for \\.\COMN) and runs one command while they are there:
//   --dispenser N       the virtual dispenser on COM N
//   --fast-dispenser N  one that answers at once, unpaced, on COM N
//   --null-modem A:B    COM A and COM B joined as by a null-modem cable
//   --vanishing-dispenser N
//                       the virtual dispenser on COM N, which goes away (its
//                       pseudo-terminal closes, as an adapter pulled out)
//                       once the command makes the file KESMAR_VANISH_FILE
//                       names
// The command learns the numbers from KESMAR_DISPENSER_COM,
// KESMAR_FAST_DISPENSER_COM, KESMAR_NULL_MODEM ("A:B") and
// KESMAR_VANISHING_DISPENSER_COM. Its exit status is this program's.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "NullModem.h"
#include "PtyDispenserHost.h"
#include "TemporaryFolder.h"
#include "TerminalKeeper.h"

namespace {

struct TOptions {
  std::optional<unsigned> Dispenser;
  std::optional<unsigned> FastDispenser;
  std::optional<unsigned> VanishingDispenser;
  std::optional<std::pair<unsigned, unsigned>> NullModem;
  std::vector<char*> Command;
};

std::optional<unsigned> PortNumber(const std::string& Text) {
  if (Text.empty() || Text.size() > 3 || Text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const unsigned Number = static_cast<unsigned>(std::stoul(Text));
  if (Number < 1 || Number > 255) return std::nullopt;
  return Number;
}

std::optional<TOptions> Parse(int argc, char** argv) {
  TOptions Options;
  for (int Index = 1; Index < argc; ++Index) {
    const std::string Argument = argv[Index];
    if (Argument == "--" && Index + 1 < argc) {
      Options.Command.assign(argv + Index + 1, argv + argc);
      Options.Command.push_back(nullptr);
      return Options;
    }
    if (Index + 1 >= argc) return std::nullopt;
    const std::string Value = argv[++Index];
    if (Argument == "--dispenser" || Argument == "--fast-dispenser") {
      (Argument == "--dispenser" ? Options.Dispenser : Options.FastDispenser) = PortNumber(Value);
      if (!PortNumber(Value)) return std::nullopt;
    } else if (Argument == "--vanishing-dispenser") {
      Options.VanishingDispenser = PortNumber(Value);
      if (!Options.VanishingDispenser) return std::nullopt;
    } else if (Argument == "--null-modem") {
      const auto Colon = Value.find(':');
      if (Colon == std::string::npos) return std::nullopt;
      const auto A = PortNumber(Value.substr(0, Colon));
      const auto B = PortNumber(Value.substr(Colon + 1));
      if (!A || !B || *A == *B) return std::nullopt;
      Options.NullModem = {*A, *B};
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Wine's link for COM N, replaced for as long as the object lives. The
// prefix is the tests' own, so whatever stood there is the prefix's default.
// The terminal behind it never becomes Wine's server's own (TerminalKeeper.h).
class TWineComLink {
 public:
  TWineComLink(const std::filesystem::path& DosDevices, unsigned Number, const std::string& Device)
      : FKeeper(Device), FPath(DosDevices / ("com" + std::to_string(Number))) {
    std::filesystem::remove(FPath);
    std::filesystem::create_symlink(Device, FPath);
  }
  ~TWineComLink() {
    std::error_code Ignored;
    std::filesystem::remove(FPath, Ignored);
  }
  TWineComLink(const TWineComLink&) = delete;
  TWineComLink& operator=(const TWineComLink&) = delete;

 private:
  TTerminalKeeper FKeeper;
  std::filesystem::path FPath;
};

int RunCommand(const std::vector<char*>& Command) {
  std::fflush(nullptr);
  const pid_t Child = ::fork();
  if (Child < 0) return 125;
  if (Child == 0) {
    ::execvp(Command[0], Command.data());
    std::perror(Command[0]);
    ::_exit(127);
  }
  int Status = 0;
  while (::waitpid(Child, &Status, 0) < 0) {
    if (errno != EINTR) return 125;
  }
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<TOptions> Options = Parse(argc, argv);
  const char* Prefix = std::getenv("WINEPREFIX");
  if (!Options || Prefix == nullptr || *Prefix == '\0') {
    std::fprintf(stderr,
                 "usage: WINEPREFIX=<prefix> kesmar-wine-ports [--dispenser N] [--fast-dispenser N] [--null-modem A:B] "
                 "[--vanishing-dispenser N] -- command...\n");
    return 2;
  }
  const std::filesystem::path DosDevices = std::filesystem::path(Prefix) / "dosdevices";
  try {
    std::vector<std::unique_ptr<TPtyDispenserHost>> Dispensers;
    std::vector<std::unique_ptr<TWineComLink>> Links;
    auto Serve = [&](unsigned Number, const TVirtualDispenserConfig& Config, const char* Variable) {
      Dispensers.push_back(std::make_unique<TPtyDispenserHost>(Config));
      Links.push_back(std::make_unique<TWineComLink>(DosDevices, Number, Dispensers.back()->SlavePath()));
      ::setenv(Variable, std::to_string(Number).c_str(), 1);
    };
    if (Options->Dispenser) Serve(*Options->Dispenser, {}, "KESMAR_DISPENSER_COM");
    if (Options->FastDispenser) {
      TVirtualDispenserConfig Fast;
      Fast.Paced = false;
      Fast.AckTurnaround = Fast.ReplyTurnaround = TWireTime(0);
      Serve(*Options->FastDispenser, Fast, "KESMAR_FAST_DISPENSER_COM");
    }
    std::optional<TTemporaryFolder> VanishFolder;
    std::jthread Vanish;
    if (Options->VanishingDispenser) {
      Serve(*Options->VanishingDispenser, {}, "KESMAR_VANISHING_DISPENSER_COM");
      VanishFolder.emplace();
      const std::filesystem::path Signal = VanishFolder->Path() / "vanish";
      ::setenv("KESMAR_VANISH_FILE", Signal.c_str(), 1);
      Vanish = std::jthread([Signal, &Device = *Dispensers.back()](std::stop_token Stop) {
        while (!Stop.stop_requested() && !std::filesystem::exists(Signal))
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Device.Stop();
      });
    }
    std::unique_ptr<TNullModem> Cable;
    if (Options->NullModem) {
      Cable = std::make_unique<TNullModem>();
      const auto [A, B] = *Options->NullModem;
      Links.push_back(std::make_unique<TWineComLink>(DosDevices, A, Cable->EndA()));
      Links.push_back(std::make_unique<TWineComLink>(DosDevices, B, Cable->EndB()));
      ::setenv("KESMAR_NULL_MODEM", (std::to_string(A) + ":" + std::to_string(B)).c_str(), 1);
    }
    return RunCommand(Options->Command);
  } catch (const std::exception& Failure) {
    std::fprintf(stderr, "kesmar-wine-ports: %s\n", Failure.what());
    return 125;
  }
}
