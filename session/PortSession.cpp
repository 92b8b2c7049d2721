#include "PortSession.h"

#include "ComPortName.h"
#include "CommandTable.h"
#include "LogLine.h"
#include "PortDiagnosis.h"
#include "PortNotes.h"
#include "SessionTexts.h"
#include "Translate.h"

TPortSession::TPortSession(unsigned Port, TJournal* Journal, TInitNotes Notes, TLineSink OnLine)
    : FOwnedDriver(std::make_unique<TDispenser>()),
      FDriver(*FOwnedDriver),
      FJournal(Journal),
      FNotes(Notes),
      FOnLine(std::move(OnLine)),
      FPort(Port) {
  Listen();
}

TPortSession::TPortSession(TDispenser& Driver, unsigned Port, TJournal* Journal, TInitNotes Notes, TLineSink OnLine)
    : FDriver(Driver), FJournal(Journal), FNotes(Notes), FOnLine(std::move(OnLine)), FPort(Port) {
  Listen();
}

void TPortSession::Listen() {
  FDriver.OnMessage = [this](int32_t Code, const std::string& Text) { Report(Code, Text); };
  FDriver.OnResult = [this](const TCommandResult& Result) {
    if (FResultHook) FResultHook(Result);
  };
}

TPortSession::~TPortSession() {
  Close();
  // A window's driver outlives its session: nothing may report to it after.
  FDriver.OnMessage = nullptr;
  FDriver.OnResult = nullptr;
}

void TPortSession::Report(int32_t Code, const std::string& Text) {
  if (FQuiet) return;
  // On disk before the line is shown: a line shown is never lost with the process.
  if (FJournal) FJournal->Write(LogLine(Code, Text));
  if (!FOnLine) return;
  TLogReport Line{Port(), Code, Text, std::chrono::system_clock::now(), {}};
  // The driver has the figures in its result by the time their line comes.
  const TCommandResult& Result = FDriver.LastResult();
  if (Result.Decoded && Code == CommandRow(Result.Command).ResultCode) Line.Fields = Result.Fields;
  FOnLine(Line);
}

void TPortSession::Note(const std::string& Text) {
  if (FJournal) FJournal->Note(Text);
}

unsigned TPortSession::Port() const {
  const std::lock_guard Lock(FLock);
  return FPort;
}

bool TPortSession::Open(unsigned Port) {
  {
    const std::lock_guard Lock(FLock);
    FPort = Port;
  }
  return Open();
}

bool TPortSession::OpenDriverPort(unsigned Port, TPortDiagnosis& Where) {
  FDriver.FPortNumber = static_cast<uint8_t>(Port);
  const bool Opened = FDriver.OpenPort();
  // Where the port leads, or why it did not open from what the driver kept
  // of its failure. There is no port 0 to look at.
  const TOpenFailure& Failure = FDriver.LastOpenFailure();
  if (Port != 0) Where = Opened ? DescribePort(Port) : ExplainOpenFailure(Port, Failure.Why);
  const std::lock_guard Lock(FLock);
  FOpenedDevice = Opened ? Where.Device : "";
  FWhyNotOpened = Opened ? "" : OpenFailureText(Port, Failure.Step, Where);
  return Opened;
}

bool TPortSession::Open() {
  const unsigned Port = this->Port();
  // The journal's file is the port's: a window that opens another port goes
  // on in a new one.
  if (FJournal) FJournal->UsePort(Port);
  // The command line's journal says where the port leads before the
  // driver's lines of the open.
  if (FJournal && FNotes == TInitNotes::RouteFirst) NoteRoute(*FJournal, Port, DescribePort(Port));
  TPortDiagnosis Where;
  const bool Opened = OpenDriverPort(Port, Where);
  if (!FJournal) return Opened;
  if (FNotes == TInitNotes::Outcome)
    NoteInit(*FJournal, Port, Where, Opened, WhyNotOpened());
  else if (!Opened)
    FJournal->Note(WhyNotOpened());
  return Opened;
}

bool TPortSession::Reopen() {
  const unsigned Port = this->Port();
  TPortDiagnosis Where;
  FQuiet = true;
  const bool Opened = OpenDriverPort(Port, Where);
  FQuiet = false;
  if (Opened && FJournal) {
    FJournal->UsePort(Port);
    NoteRoute(*FJournal, Port, Where);
  }
  return Opened;
}

void TPortSession::Close() { FDriver.ClosePort(); }

std::string TPortSession::WhyNotOpened() const {
  const std::lock_guard Lock(FLock);
  return FWhyNotOpened;
}

std::string TPortSession::OpenedDevice() const {
  const std::lock_guard Lock(FLock);
  return FOpenedDevice;
}

std::string TPortSession::WhyGone(bool AskDriver) {
  if (AskDriver && FDriver.DeviceGone()) return Tr("the port hung up");
  // Where the system names the device behind the port: its number no longer
  // leads to the device that was opened (the adapter's node went with it).
  // Looked up by name alone, so also while the driver works the port.
  const std::string Opened = OpenedDevice();
  if (Opened.empty()) return {};
  const unsigned Port = this->Port();
  if (DescribePort(Port).Device == Opened) return {};
  return Tr("{1} no longer leads to {2}", {ComPortLabel(Port), Opened});
}

void TPortSession::CloseGone(const std::string& Why) {
  Close();
  {
    const std::lock_guard Lock(FLock);
    FOpenedDevice.clear();
  }
  if (FJournal) NotePortGone(*FJournal, Port(), Why);
}
