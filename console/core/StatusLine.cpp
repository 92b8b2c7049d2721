#include "StatusLine.h"

namespace {

std::string PortName(unsigned PortNumber) { return "COM" + std::to_string(PortNumber); }

}  // namespace

std::string TStatusLine::Text() const {
  if (FCommand && FGoneDuringCommand) return *FCommand + ": the device is gone";
  if (FCommand) return *FCommand + ": " + (FStep ? StepText(*FStep) : "starting");
  if (FNotice) return *FNotice;
  return FJournalStopped ? "No journal · " + FPort : FPort;
}

void TStatusLine::PortOpened(unsigned PortNumber, const std::string& Device) {
  FPortOpened = PortName(PortNumber) + (Device.empty() ? " open" : " → " + Device);
  FPort = FPortOpened;
}

void TStatusLine::PortFailed(const std::string& Why) { FPort = "Init failed: " + Why; }

void TStatusLine::PortGone() {
  FPort = FPortOpened + ": the device is gone; plug it back in and press Init";
  FGoneDuringCommand = FCommand.has_value();
}

void TStatusLine::Notice(const std::string& Text) { FNotice = Text; }

void TStatusLine::JournalStopped(const std::string& Why) {
  FNotice = JournalStoppedText(Why);
  FJournalStopped = true;
}

void TStatusLine::CommandStarted(const std::string& Command) {
  FCommand = Command;
  FStep.reset();
  FNotice.reset();
  FGoneDuringCommand = false;
}

void TStatusLine::CommandStep(const TWaitReport& Report) { FStep = Report; }

void TStatusLine::CommandEnded() {
  FCommand.reset();
  FStep.reset();
}

std::string JournalStoppedText(const std::string& Why) { return "Journal stopped: " + Why; }
