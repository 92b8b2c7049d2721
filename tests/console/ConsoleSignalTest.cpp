// kesmar-console as the program it is, ended by SIGINT, SIGTERM or SIGHUP in
// the middle of a command: it ends by the signal as before, and the lock
// file of its port goes with it. The window is reached through Qt's VNC
// platform, whose keyboard is the way into a real console run: Enter presses
// the focused button, "Init" at the start, then "Status" (the focus goes on
// to it once "Init" has opened the port). The virtual dispenser ACKs the
// frame and never replies, so the command waits.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <thread>

#include "ChildProcess.h"
#include "SimProcess.h"
#include "TemporaryConfigHome.h"

namespace {

using namespace std::chrono_literals;
using TSteady = std::chrono::steady_clock;

constexpr unsigned kPort = 2;
constexpr uint32_t kReturnKey = 0xFF0D;

// A TCP port no one listens on now, for the console's VNC server.
uint16_t FreeTcpPort() {
  const int Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t Length = sizeof Address;
  const bool Bound = ::bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0 &&
                     ::getsockname(Socket, reinterpret_cast<sockaddr*>(&Address), &Length) == 0;
  ::close(Socket);
  return Bound ? ntohs(Address.sin_port) : 0;
}

// The keyboard of a VNC session (protocol 3.3, no authentication), as much
// of it as pressing a key takes.
class TVncKeyboard {
 public:
  explicit TVncKeyboard(uint16_t Port) : FSocket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_port = htons(Port);
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(FSocket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0) return;
    std::string Version = Read(12);
    Send(Version);
    // The security type the server chose (1: none), then shared use of the
    // screen and the screen's description: size, pixel format, name.
    const std::string Security = Read(4);
    Send(std::string(1, '\1'));
    const std::string Screen = Read(24);
    if (Screen.size() == 24) {
      const auto Byte = [&Screen](size_t At) { return static_cast<uint32_t>(static_cast<unsigned char>(Screen[At])); };
      Read(Byte(20) << 24 | Byte(21) << 16 | Byte(22) << 8 | Byte(23));
      FReady = Version.starts_with("RFB 003.") && Security == std::string("\0\0\0\1", 4);
    }
  }
  ~TVncKeyboard() { ::close(FSocket); }
  TVncKeyboard(const TVncKeyboard&) = delete;
  TVncKeyboard& operator=(const TVncKeyboard&) = delete;

  bool Ready() const { return FReady; }

  void Press(uint32_t Key) {
    for (const char Down : {'\1', '\0'}) {
      const char Event[8] = {4,
                             Down,
                             0,
                             0,
                             static_cast<char>(Key >> 24),
                             static_cast<char>(Key >> 16),
                             static_cast<char>(Key >> 8),
                             static_cast<char>(Key)};
      Send(std::string(Event, sizeof Event));
    }
  }

 private:
  std::string Read(size_t Count) {
    std::string Bytes(Count, '\0');
    size_t Done = 0;
    while (Done < Count) {
      const ssize_t Got = ::recv(FSocket, Bytes.data() + Done, Count - Done, 0);
      if (Got <= 0) break;
      Done += static_cast<size_t>(Got);
    }
    Bytes.resize(Done);
    return Bytes;
  }
  void Send(const std::string& Bytes) {
    [[maybe_unused]] const ssize_t Sent = ::send(FSocket, Bytes.data(), Bytes.size(), MSG_NOSIGNAL);
  }

  int FSocket;
  bool FReady = false;
};

// Sets an environment variable while it lives.
class TEnvironmentValue {
 public:
  TEnvironmentValue(const char* Name, const std::string& Value) : FName(Name) {
    if (const char* Saved = std::getenv(Name)) FSaved = Saved;
    ::setenv(Name, Value.c_str(), 1);
  }
  ~TEnvironmentValue() {
    if (FSaved)
      ::setenv(FName, FSaved->c_str(), 1);
    else
      ::unsetenv(FName);
  }
  TEnvironmentValue(const TEnvironmentValue&) = delete;
  TEnvironmentValue& operator=(const TEnvironmentValue&) = delete;

 private:
  const char* FName;
  std::optional<std::string> FSaved;
};

struct TSignalCase {
  const char* Name;
  int Signal;
};

void PrintTo(const TSignalCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ConsoleEndedBy : public testing::TestWithParam<TSignalCase> {
 protected:
  size_t LockFiles() const {
    size_t Count = 0;
    for (const auto& Entry : std::filesystem::directory_iterator(Home.LockFolder()))
      if (Entry.path().filename().string().starts_with("LCK..")) ++Count;
    return Count;
  }

  // The console's journal, as it stands.
  std::string Journal() const {
    const std::filesystem::path Folder = std::filesystem::path(Home.StateHome()) / "tovrin-kesmar" / "journal";
    std::error_code Missing;
    for (const auto& Entry : std::filesystem::directory_iterator(Folder, Missing)) {
      std::ifstream File(Entry.path());
      return {std::istreambuf_iterator<char>(File), {}};
    }
    return {};
  }

  // Presses Enter until Done holds: a key that comes before the window is
  // shown is lost, and one more press of a button that runs is dropped.
  bool PressEnterUntil(TVncKeyboard& Keyboard, const std::function<bool()>& Done) {
    const auto Deadline = TSteady::now() + 30s;
    while (TSteady::now() < Deadline) {
      Keyboard.Press(kReturnKey);
      for (const auto Retry = TSteady::now() + 1s; TSteady::now() < Retry; std::this_thread::sleep_for(10ms))
        if (Done()) return true;
    }
    return false;
  }

  TTemporaryConfigHome Home;
};

TEST_P(ConsoleEndedBy, InTheMiddleOfACommandLeavesNoLockFile) {
  TSimProcess Sim({"--com", std::to_string(kPort), "--silent", "1000"});
  ASSERT_TRUE(Sim.ReadLine(5s).has_value()) << "the virtual dispenser did not start";
  const uint16_t VncPort = FreeTcpPort();
  ASSERT_NE(VncPort, 0);
  std::optional<TChildProcess> Console;
  {
    const TEnvironmentValue Platform("QT_QPA_PLATFORM", "vnc:port=" + std::to_string(VncPort));
    Console.emplace(KESMAR_CONSOLE_PROGRAM, std::vector<std::string>{});
  }
  bool Listening = false;
  while (const std::optional<std::string> Line = Console->ReadErrorLine(20s))
    if ((Listening = Line->find("QVncServer created") != std::string::npos)) break;
  ASSERT_TRUE(Listening) << "the console's screen never came up";
  TVncKeyboard Keyboard(VncPort);
  ASSERT_TRUE(Keyboard.Ready());

  ASSERT_TRUE(PressEnterUntil(Keyboard, [this] { return LockFiles() == 1; })) << "\"Init\" did not open the port";
  ASSERT_TRUE(PressEnterUntil(Keyboard, [this] { return Journal().find("150 : <-ASC") != std::string::npos; }))
      << "\"Status\" did not run:\n"
      << Journal();
  Console->Signal(GetParam().Signal);
  EXPECT_EQ(Console->Wait(20s), std::optional<int>(128 + GetParam().Signal)) << "it did not end by the signal";
  EXPECT_EQ(LockFiles(), 0u);
}

const TSignalCase kSignalCases[] = {{"Interrupt", SIGINT}, {"Terminate", SIGTERM}, {"HangUp", SIGHUP}};

INSTANTIATE_TEST_SUITE_P(Signals, ConsoleEndedBy, testing::ValuesIn(kSignalCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
