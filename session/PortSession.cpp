#include "PortSession.h"

#include <exception>

#include "ComPortName.h"
#include "CommandTable.h"
#include "LogLine.h"
#include "PortDiagnosis.h"
#include "PortNotes.h"
#include "SessionTexts.h"
#include "Translate.h"

TPortSession::TPortSession(unsigned Port, TJournal* Journal, TLineSink OnLine)
    : FOwnedDriver(std::make_unique<TDispenser>()),
      FDriver(*FOwnedDriver),
      FJournal(Journal),
      FOnLine(std::move(OnLine)),
      FPort(Port) {
  Listen();
}

TPortSession::TPortSession(TDispenser& Driver, unsigned Port, TJournal* Journal, TLineSink OnLine)
    : FDriver(Driver), FJournal(Journal), FOnLine(std::move(OnLine)), FPort(Port) {
  Listen();
}

void TPortSession::Listen() {
  FDriver.OnMessage = [this](int32_t Code, const std::string& Text) { Report(Code, Text); };
  FDriver.OnDecoded = [this](const TCommandResult& Result) { FDecoded = Result; };
  FDriver.OnResult = [this](const TCommandResult& Result) {
    FDecoded.reset();
    if (FResultHook) FResultHook(Result);
  };
  FDriver.OnWait = [this](const TWaitReport& Step) {
    if (FWaitSink) FWaitSink(Step);
  };
}

TPortSession::~TPortSession() {
  Close();
  // A window's driver outlives its session: nothing may report to it after.
  FDriver.OnMessage = nullptr;
  FDriver.OnDecoded = nullptr;
  FDriver.OnResult = nullptr;
  FDriver.OnWait = nullptr;
}

void TPortSession::Report(int32_t Code, const std::string& Text) {
  if (FQuiet) return;
  TLogReport Shown{Port(), Code, Text, std::chrono::system_clock::now(), {}, LogLine(Code, Text)};
  // On disk before the line is shown: a line shown is never lost with the process.
  if (FJournal) FJournal->Write(Shown.Line);
  // The figures came from the driver just before their line.
  if (FDecoded && Code == CommandRow(FDecoded->Command).ResultCode) {
    Shown.Fields = std::move(FDecoded->Fields);
    FDecoded.reset();
  }
  if (FOnLine) FOnLine(Shown);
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
  TPortDiagnosis Where;
  const bool Opened = OpenDriverPort(Port, Where);
  if (FJournal) NoteInit(*FJournal, Port, Where, Opened, WhyNotOpened());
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
    NoteInit(*FJournal, Port, Where, true, {});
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

void TPortSession::ReadPort() {
  try {
    FDriver.ReadPort();
  } catch (const std::exception& Failure) {
    // The log has no line for it: the journal keeps why the read brought nothing.
    Note(Tr("read failed: {1}", {Failure.what()}));
    throw;
  }
}
