// The same events through every front end: an "Init", a command under which
// the device goes away, and the device gone. The window's logic, kesmar-cli
// on one port and a burn-in each run them in-process on a virtual dispenser
// on a pseudo-terminal, and their journals must say them in the same
// sentences.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "BurnIn.h"
#include "ExitStatus.h"
#include "FormLogic.h"
#include "PtyDispenserHost.h"
#include "RunCommands.h"
#include "TemporaryConfigHome.h"

namespace {

constexpr unsigned kPort = 5;

// A window that runs each driver call at once and shows nothing.
class TQuietView final : public TFormView {
 public:
  std::string FieldText(TFormControl Field) const override {
    return Field == TFormControl::EditComPort ? std::to_string(kPort) : "0";
  }
  void SetEnabled(TFormControl, bool) override {}
  void RememberFocus() override {}
  void RestoreFocus() override {}
  void Focus(TFormControl) override {}
  void RunDriverCall(const std::function<void()>& Call) override { Call(); }
  void ShowStatus(const std::string&) override {}
};

// One front end's world: a home of its own (the port map, the journal
// folder) and, as its port, a virtual dispenser that acknowledges the first
// frame, never replies, and goes away as soon as it has acknowledged.
class TVanishingDevice {
 public:
  TVanishingDevice() {
    FHost.Inject(TFault::SilentAfterAcks(1));
    FHome.MapPort(kPort, FHost.SlavePath());
    FStopper = std::thread([this] {
      std::unique_lock Lock(FLock);
      FChanged.wait(Lock, [this] { return FAcknowledged || FEnding; });
      Lock.unlock();
      FHost.Stop();
    });
  }
  ~TVanishingDevice() {
    {
      const std::lock_guard Lock(FLock);
      FEnding = true;
    }
    FChanged.notify_all();
    FStopper.join();
  }

  // The notes of the one journal the front end wrote, after their time
  // stamps, the program's own line left out; the home and the device
  // written as {home} and {device}.
  std::vector<std::string> Notes() const {
    std::vector<std::filesystem::path> Files;
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(FHome.StateHome()))
      if (Entry.is_regular_file()) Files.push_back(Entry.path());
    EXPECT_EQ(Files.size(), 1u) << "one journal file";
    if (Files.empty()) return {};
    std::vector<std::string> Found;
    std::ifstream File(Files.front());
    for (std::string Line; std::getline(File, Line);) {
      const size_t Marker = Line.find(" # ");
      if (Marker == std::string::npos) continue;
      std::string Note = Line.substr(Marker + 3);
      if (Note.starts_with("kesmar-")) continue;
      Replace(Note, FHome.Root(), "{home}");
      Replace(Note, FHost.SlavePath(), "{device}");
      Found.push_back(Note);
    }
    return Found;
  }

 private:
  static void Replace(std::string& Text, const std::string& What, const std::string& By) {
    for (size_t At = Text.find(What); At != std::string::npos; At = Text.find(What, At + By.size()))
      Text.replace(At, What.size(), By);
  }

  // On the host's thread: it must not block.
  void Traced(const std::string& Line) {
    if (Line.find("dev -> host") == std::string::npos) return;
    {
      const std::lock_guard Lock(FLock);
      FAcknowledged = true;
    }
    FChanged.notify_all();
  }

  TTemporaryConfigHome FHome;
  std::mutex FLock;
  std::condition_variable FChanged;
  bool FAcknowledged = false;
  bool FEnding = false;
  TPtyDispenserHost FHost{TVirtualDispenserConfig{}, [this](const std::string& Line) { Traced(Line); }};
  std::thread FStopper;
};

std::vector<std::string> WindowNotes() {
  const TVanishingDevice World;
  TJournal Journal(TJournal::DefaultFolder(), "kesmar-console");
  TDispenser Driver;
  TQuietView View;
  TFormLogic Logic(View);
  Logic.FormCreate(Driver, Journal, {});
  Logic.ButtonComPortClick();
  EXPECT_EQ(Logic.State(), TFormState::PortOpen);
  Logic.ButtonStatusClick();
  EXPECT_EQ(Logic.State(), TFormState::PortClosed) << "the device gone closes the port";
  return World.Notes();
}

std::vector<std::string> CommandLineNotes() {
  const TVanishingDevice World;
  std::ostringstream Out;
  std::ostringstream Err;
  const TCommandsPlan Plan{kPort, ParseCommandWords({"status"}), false, false};
  EXPECT_EQ(RunCommands(Plan, Out, Err), ExitStatus::kExchangeFailed) << Err.str();
  return World.Notes();
}

std::vector<std::string> BurnInNotes() {
  const TVanishingDevice World;
  TBurnInPlan Plan;
  Plan.Ports = {kPort};
  Plan.Sequence = ParseCommandWords({"status"});
  // Long enough for the device to go and the port to look for it once.
  Plan.Duration = std::chrono::seconds(2);
  Plan.Json = true;
  std::ostringstream Out;
  std::ostringstream Err;
  EXPECT_EQ(RunBurnIn(Plan, Out, Err), ExitStatus::kExchangeFailed) << Err.str();
  return World.Notes();
}

TEST(OneVoice, EveryFrontEndWritesTheSameSentencesForTheSameEvents) {
  const std::vector<std::string> Window = WindowNotes();
  ASSERT_EQ(Window.size(), 2u) << testing::PrintToString(Window);
  EXPECT_EQ(Window[0], "Init COM5: {home}/tovrin-kesmar/ports/com5 -> {device}, opened");
  EXPECT_EQ(Window[1], "COM5: the device is gone (the port hung up), the port is closed");
  EXPECT_EQ(CommandLineNotes(), Window) << "kesmar-cli on one port";
  EXPECT_EQ(BurnInNotes(), Window) << "a burn-in";
}

}  // namespace
