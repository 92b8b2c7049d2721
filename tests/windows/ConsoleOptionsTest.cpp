// kesmar-console.exe --help and --version: a program of the Windows
// subsystem has no console of its own, so the answer goes to the output the
// caller handed over, or into a box when there is none. KESMAR_CONSOLE_EXE
// names the program.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "ConsoleOptions.h"
#include "KesmarVersion.h"
#include "LineEnd.h"
#include "WindowsText.h"
#include "WineWindows.h"

namespace {

// A finished run: its exit code and what it wrote to its standard output.
struct TRun {
  DWORD ExitCode = 1;
  std::string Output;
};

class ConsoleOptions : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(ConsoleCommand().empty()) << "KESMAR_CONSOLE_EXE names kesmar-console.exe"; }

  void TearDown() override {
    if (Process.hProcess == nullptr) return;
    if (WaitForSingleObject(Process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(Process.hProcess, 1);
    CloseHandle(Process.hThread);
    CloseHandle(Process.hProcess);
  }

  // Starts the program with Option; its standard output is Output (null:
  // none at all).
  void Start(const std::wstring& Option, HANDLE Output) {
    std::wstring CommandLine = ConsoleCommand() + L" " + Option;
    STARTUPINFOW Startup{};
    Startup.cb = sizeof(Startup);
    Startup.dwFlags = STARTF_USESTDHANDLES;
    Startup.hStdOutput = Output;
    ASSERT_TRUE(CreateProcessW(nullptr, CommandLine.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr, nullptr,
                               &Startup, &Process));
  }

  TRun RunIntoPipe(const std::wstring& Option) {
    SECURITY_ATTRIBUTES Inherited{sizeof(Inherited), nullptr, TRUE};
    HANDLE Read = nullptr;
    HANDLE Write = nullptr;
    TRun Run;
    EXPECT_TRUE(CreatePipe(&Read, &Write, &Inherited, 0));
    SetHandleInformation(Read, HANDLE_FLAG_INHERIT, 0);
    Start(Option, Write);
    // Only the child's copy keeps the pipe open: the read ends with it.
    CloseHandle(Write);
    char Chunk[512];
    DWORD Got = 0;
    while (ReadFile(Read, Chunk, sizeof Chunk, &Got, nullptr) && Got > 0) Run.Output.append(Chunk, Got);
    CloseHandle(Read);
    EXPECT_EQ(WaitForSingleObject(Process.hProcess, 20000), WAIT_OBJECT_0);
    GetExitCodeProcess(Process.hProcess, &Run.ExitCode);
    return Run;
  }

  PROCESS_INFORMATION Process{};
};

TEST_F(ConsoleOptions, AnswersGoToTheOutputHandedOverAndNoWindowShows) {
  const TRun Version = RunIntoPipe(L"--version");
  EXPECT_EQ(Version.ExitCode, 0u);
  // A pipe gets Windows text: every line ends with CR LF.
  EXPECT_EQ(Version.Output, "kesmar-console " KESMAR_VERSION "\r\n");
  EXPECT_EQ(FindWindowOf(Process.dwProcessId, L"TForm1"), nullptr);
  TearDown();
  Process = {};

  const TRun Help = RunIntoPipe(L"--help");
  EXPECT_EQ(Help.ExitCode, 0u);
  EXPECT_EQ(Help.Output, WithLineEnds(ConsoleHelp(kWin32WindowHelp)));
  EXPECT_TRUE(Help.Output.starts_with("Usage: kesmar-console [--help | --version]\r\n")) << Help.Output;
}

TEST_F(ConsoleOptions, WithoutOutputOrConsoleTheAnswerShowsInABox) {
  Start(L"--version", nullptr);
  HWND Box = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (Box = FindWindowOf(Process.dwProcessId, L"#32770")) != nullptr; }));
  EXPECT_EQ(TextOf(Box), L"Kesmar-console");
  EXPECT_EQ(Narrow(TextOf(GetDlgItem(Box, 0xFFFF))), "kesmar-console " KESMAR_VERSION "\n");
  PostMessageW(Box, WM_COMMAND, IDOK, 0);
  ASSERT_EQ(WaitForSingleObject(Process.hProcess, 20000), WAIT_OBJECT_0);
  DWORD ExitCode = 1;
  GetExitCodeProcess(Process.hProcess, &ExitCode);
  EXPECT_EQ(ExitCode, 0u);
}

}  // namespace
