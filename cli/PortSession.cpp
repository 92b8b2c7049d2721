#include "PortSession.h"

#include "Journal.h"
#include "LogLine.h"
#include "PortDiagnosis.h"

TPortSession::TPortSession(unsigned Port, TJournal* Journal, TLineSink OnLine)
    : FPort(Port), FJournal(Journal), FOnLine(std::move(OnLine)) {
  FDriver.OnMessage = [this](int32_t Code, const std::string& Text) { Reported(Code, Text); };
}

TPortSession::~TPortSession() { Close(); }

void TPortSession::Reported(int32_t Code, const std::string& Text) {
  if (FQuiet) return;
  if (FJournal) FJournal->Write(LogLine(Code, Text));
  if (FJudge) FJudge->Report(Code, Text);
  if (FOnLine) FOnLine({FPort, Code, Text, std::chrono::system_clock::now()});
}

void TPortSession::NoteWhere() {
  if (!FJournal) return;
  const TPortDiagnosis Where = DescribePort(FPort);
  const bool Leads = !Where.Device.empty() && Where.Device != Where.Path;
  FJournal->Note("Init COM" + std::to_string(FPort) + ": " + Where.Path + (Leads ? " -> " + Where.Device : ""));
}

bool TPortSession::Open() {
  NoteWhere();
  FDriver.FPortNumber = static_cast<uint8_t>(FPort);
  return FDriver.OpenPort();
}

bool TPortSession::Reopen() {
  FDriver.FPortNumber = static_cast<uint8_t>(FPort);
  FQuiet = true;
  const bool Opened = FDriver.OpenPort();
  FQuiet = false;
  if (Opened) NoteWhere();
  return Opened;
}

TCommandRecord TPortSession::Run(const TCommandWord& Word) {
  TCommandJudge Judge(Word);
  FJudge = &Judge;
  const auto Start = std::chrono::steady_clock::now();
  bool Result = false;
  try {
    Result = RunCommandWord(FDriver, Word);
  } catch (const std::exception& Failure) {
    // Only the raw read raises; the window shows such a failure in a box.
    Judge.Raised(Failure.what());
    if (FJournal) FJournal->Note(Word.Text() + " failed: " + Failure.what());
  }
  FJudge = nullptr;
  const std::chrono::duration<double, std::milli> Took = std::chrono::steady_clock::now() - Start;
  return Judge.Judge(Result, Took.count());
}

void TPortSession::Close() { FDriver.ClosePort(); }
