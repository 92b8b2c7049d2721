/*
 * Binds one driver to one port and sends what it reports two ways. Messages pass through Reported
 * to the journal and the line sink; typed results go to the judge of the command in progress,
 * which Run sets up and turns into the record it returns. Open and Reopen both set the driver's
 * port number before opening, and differ in what they let be reported.
 */
#include "PortSession.h"

#include "Journal.h"
#include "LogLine.h"
#include "PortDiagnosis.h"

TPortSession::TPortSession(unsigned Port, TJournal* Journal, TLineSink OnLine)
    : FPort(Port), FJournal(Journal), FOnLine(std::move(OnLine)) {
  FDriver.OnMessage = [this](int32_t Code, const std::string& Text) { Reported(Code, Text); };
  FDriver.OnResult = [this](const TCommandResult& Result) {
    if (FJudge) FJudge->Reported(Result);
  };
}

TPortSession::~TPortSession() { Close(); }

void TPortSession::Reported(int32_t Code, const std::string& Text) {
  if (FQuiet) return;
  if (FJournal) FJournal->Write(LogLine(Code, Text));
  if (!FOnLine) return;
  TLogReport Report{FPort, Code, Text, std::chrono::system_clock::now(), {}};
  // The driver has the figures in its result by the time their line comes.
  const TCommandResult& Result = FDriver.LastResult();
  // Figures go only with the line whose code is the command's own result code; other lines of the
  // same command leave Fields empty.
  if (Result.Decoded && Code == CommandSpec(Result.Command).ResultCode) Report.Fields = Result.Fields;
  FOnLine(Report);
}

void TPortSession::NoteWhere() {
  if (!FJournal) return;
  const TPortDiagnosis Where = DescribePort(FPort);
  const bool Leads = !Where.Device.empty() && Where.Device != Where.Path;
  FJournal->Note("Init COM" + std::to_string(FPort) + ": " + Where.Path + (Leads ? " -> " + Where.Device : ""));
}

bool TPortSession::Open() {
  // Noted before the attempt, so the journal tells where the port led even when opening fails.
  NoteWhere();
  // The driver's number is one byte, so the port must lie within 0 to 255: 257 would become 1.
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
  // Judge lives on this stack frame, so the pointer must be cleared before Run returns; results
  // that come between commands then find no judge and are dropped.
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
