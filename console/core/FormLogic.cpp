#include "FormLogic.h"

#include <utility>

#include "StrToInt.h"

TFormLogic::TFormLogic(TFormView& View) : FView(View) {}

void TFormLogic::FormCreate(TDispenser& Driver, TJournal& Journal, TPortSession::TLineSink OnLine) {
  FDriver = &Driver;
  FSession.emplace(Driver, Driver.FPortNumber, &Journal, std::move(OnLine));
  FSession->SetWaitSink([this](const TWaitReport& Report) {
    UpdateStatus([&Report](TStatusLine& Status) { Status.CommandStep(Report); });
  });
  UpdateStatus([](TStatusLine&) {});
}

void TFormLogic::UpdateStatus(const std::function<void(TStatusLine&)>& Change) {
  const std::lock_guard Lock(FStatusLock);
  Change(FStatus);
  FView.ShowStatus(FStatus.Text());
}

void TFormLogic::ShowNotice(const std::string& Text) {
  UpdateStatus([&Text](TStatusLine& Status) { Status.Notice(Text); });
}

void TFormLogic::JournalStopped(const std::string& Why) {
  UpdateStatus([&Why](TStatusLine& Status) { Status.JournalStopped(Why); });
}

void TFormLogic::ShowState() {
  for (const TFormControl Control : kFormControls) FView.SetEnabled(Control, EnabledIn(FState, Control));
}

void TFormLogic::RunCommand(const char* Command, const std::function<TCommandOutcome()>& Call) {
  // The controls look as they act: nothing takes a click until the call ends.
  // The log stays as it is, so that its lines stay readable while they come.
  FView.RememberFocus();
  FCommandRunning = true;
  for (const TFormControl Control : kFormControls)
    if (Control != TFormControl::MemoMessages) FView.SetEnabled(Control, false);
  UpdateStatus([Command](TStatusLine& Status) { Status.CommandStarted(Command); });
  // A call that raised is told by the error box; the status line shows the port.
  TCommandOutcome Outcome = TCommandOutcome::Good;
  auto End = [this, &Outcome] {
    FCommandRunning = false;
    // A command that found the device gone has ended at once with its
    // failed read; the watch may have seen it go first.
    std::string Gone = std::exchange(FGoneDuringCommand, {});
    if (Gone.empty()) Gone = WhyGone(true);
    if (!Gone.empty()) {
      LeavePortGone(Gone);
    } else {
      ShowState();
      FView.RestoreFocus();
    }
    UpdateStatus([&Gone, Outcome](TStatusLine& Status) {
      Status.CommandEnded(Outcome);
      if (!Gone.empty()) Status.PortGone();
    });
  };
  try {
    FView.RunDriverCall([&Outcome, &Call] { Outcome = Call(); });
  } catch (...) {
    End();
    throw;
  }
  End();
}

void TFormLogic::RunDeviceCommand(TCommandId Id, uint8_t Upper, uint8_t Lower) {
  RunCommand(CommandRow(Id).Caption, [this, Id, Upper, Lower] {
    FDriver->Run(Id, Upper, Lower);
    return FDriver->LastResult().Outcome;
  });
}

uint8_t TFormLogic::CountFrom(TFormControl Field) const {
  // The count keeps the low 8 bits; the driver checks the range.
  return static_cast<uint8_t>(StrToInt(FView.FieldText(Field)));
}

std::string TFormLogic::WhyGone(bool AskDriver) {
  if (FState != TFormState::PortOpen) return {};
  return FSession->WhyGone(AskDriver);
}

void TFormLogic::LeavePortGone(const std::string& Why) {
  FSession->CloseGone(Why);
  FState = TFormState::PortClosed;
  ShowState();
  // What the operator does next is "Init", once the device is back; a digit
  // typed into the count field the window would otherwise pick must not
  // replace its count.
  FView.Focus(TFormControl::ButtonComPort);
}

void TFormLogic::WatchDevice() {
  if (FCommandRunning) {
    // The driver works the port on another thread: the status line says so
    // now, and the command's end closes the port.
    if (!FGoneDuringCommand.empty()) return;
    FGoneDuringCommand = WhyGone(false);
    if (!FGoneDuringCommand.empty()) UpdateStatus([](TStatusLine& Status) { Status.PortGone(); });
    return;
  }
  const std::string Gone = WhyGone(true);
  if (Gone.empty()) return;
  LeavePortGone(Gone);
  UpdateStatus([](TStatusLine& Status) { Status.PortGone(); });
}

void TFormLogic::AbandonCommand() { FDriver->RequestStop(); }

void TFormLogic::ClosePort() { FDriver->ClosePort(); }

void TFormLogic::ButtonComPortClick() {
  // A text that does not convert ends the handler here: the driver is not touched.
  const int32_t PortNumber = StrToInt(FView.FieldText(TFormControl::EditComPort));
  // The port number keeps the low 8 bits, as the driver's field does.
  const unsigned Port = static_cast<uint8_t>(PortNumber);
  bool Opened = false;
  RunCommand("Init", [this, Port, &Opened] {
    Opened = FSession->Open(Port);
    return TCommandOutcome::Good;  // a failed open says why in the port's place
  });
  if (!Opened) {
    UpdateStatus([this](TStatusLine& Status) { Status.PortFailed(FSession->WhyNotOpened()); });
    return;
  }
  FState = TFormState::PortOpen;
  for (const TEnabledChange& Change : kEnterPortOpen) FView.SetEnabled(Change.Control, Change.Enabled);
  UpdateStatus([this, Port](TStatusLine& Status) { Status.PortOpened(Port, FSession->OpenedDevice()); });
}

void TFormLogic::ButtonReadPortClick() {
  RunCommand("ReadPort", [this] {
    FSession->ReadPort();
    return TCommandOutcome::Good;
  });
}

void TFormLogic::ButtonExitClick() {
  RunCommand("Exit", [this] {
    FDriver->ClosePort();
    return TCommandOutcome::Good;
  });
}

void TFormLogic::ButtonStatusClick() { RunDeviceCommand(TCommandId::Status); }

void TFormLogic::ButtonUpperTestClick() { RunDeviceCommand(TCommandId::TestUpper); }

void TFormLogic::ButtonLowerTestClick() { RunDeviceCommand(TCommandId::TestLower); }

void TFormLogic::ButtonUpperDispenseClick() {
  RunDeviceCommand(TCommandId::DispenseUpper, CountFrom(TFormControl::EditUpper));
}

void TFormLogic::ButtonLowerDispenseClick() {
  RunDeviceCommand(TCommandId::DispenseLower, 0, CountFrom(TFormControl::EditLower));
}

void TFormLogic::ButtonUpperLowerClick() {
  // The lower field first: when both fail, the error quotes the lower one.
  const uint8_t Lower = CountFrom(TFormControl::EditLower);
  const uint8_t Upper = CountFrom(TFormControl::EditUpper);
  RunDeviceCommand(TCommandId::DispenseUpperLower, Upper, Lower);
}

void TFormLogic::ButtonPurgeClick() { RunDeviceCommand(TCommandId::Purge); }
