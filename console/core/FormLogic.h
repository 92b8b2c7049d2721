#pragma once
// What the operator window does, apart from any window library: the handlers'
// order of actions, the two states, holding the controls while a command
// runs, when to look for the port's device, and the status line. The port
// session (session/) opens the port, keeps the journal and tells whether the
// device is there. The Qt window and the Win32 window each implement
// TFormView and forward their handlers here.
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "Dispenser.h"
#include "FormState.h"
#include "Journal.h"
#include "PortSession.h"
#include "StatusLine.h"

// What the handlers need of a window.
class TFormView {
 public:
  virtual ~TFormView() = default;
  // The UTF-8 text of EditComPort, EditUpper or EditLower.
  virtual std::string FieldText(TFormControl Field) const = 0;
  virtual void SetEnabled(TFormControl Control, bool Enabled) = 0;
  // The control that has the keyboard focus is remembered before a command
  // disables the controls and given back when it ends.
  virtual void RememberFocus() = 0;
  virtual void RestoreFocus() = 0;
  // Gives the keyboard focus to Control.
  virtual void Focus(TFormControl Control) = 0;
  // Runs Call to its end while the window keeps painting and drops the
  // operator's input; whatever Call raised is raised again here.
  virtual void RunDriverCall(const std::function<void()>& Call) = 0;
  // Shows Text in the status line. Also called from the thread that runs a
  // driver call.
  virtual void ShowStatus(const std::string& Text) = 0;
};

// How often a window has TFormLogic look for its device.
inline constexpr std::chrono::milliseconds kDeviceWatchInterval{1000};

class TFormLogic {
 public:
  explicit TFormLogic(TFormView& View);

  // Takes the window's driver into a port session on Journal, whose
  // reports go to OnLine once written to Journal, and follows the driver's
  // steps in the status line.
  void FormCreate(TDispenser& Driver, TJournal& Journal, TPortSession::TLineSink OnLine);
  // The window's port session; from FormCreate on.
  TPortSession& Session() { return *FSession; }

  // The handlers. Each raises what its conversion or driver call raised, for
  // the window's error box; the controls are back in their state by then.
  void ButtonComPortClick();
  void ButtonReadPortClick();
  // Closes the port; the window then ends the program.
  void ButtonExitClick();
  void ButtonStatusClick();
  void ButtonUpperTestClick();
  void ButtonLowerTestClick();
  void ButtonUpperDispenseClick();
  void ButtonLowerDispenseClick();
  void ButtonUpperLowerClick();
  void ButtonPurgeClick();

  // Looks whether the open port's device is still there. Once it has gone
  // (unplugged, its virtual dispenser ended) the port is closed and the
  // window goes back to its state before "Init", so that the operator plugs
  // the device back in and presses "Init"; the status line and the journal
  // say so. Each window calls it every kDeviceWatchInterval on its own
  // thread, also while a command runs: then the status line says so at once
  // and the port is closed when the command has ended.
  void WatchDevice();

  // The operator closes the window while a command runs and, asked, gives
  // the command up: it ends at its next look at its deadline, sends nothing
  // more and is logged as abandoned. Safe while the command runs.
  void AbandonCommand();
  // Lets the port go before the window closes after an abandoned command.
  // Not while a command runs.
  void ClosePort();

  TFormState State() const { return FState; }
  // A notice for the status line (the journal stopped, say); it stays until
  // the next command begins. Safe from any thread.
  void ShowNotice(const std::string& Text);
  // The journal stopped for good (Why, its sentence): the status line says
  // so until the window closes. Safe from any thread.
  void JournalStopped(const std::string& Why);

 private:
  // Command is the button's caption, for the status line; Call returns how
  // the command ended, which the status line tells until the next command.
  void RunCommand(const char* Command, const std::function<TCommandOutcome()>& Call);
  // One of the seven device commands, under its button's caption.
  void RunDeviceCommand(TCommandId Id, uint8_t Upper = 0, uint8_t Lower = 0);
  void ShowState();
  uint8_t CountFrom(TFormControl Field) const;
  // How the open port's device showed that it has gone, or empty while it
  // is there or no port is open (TPortSession::WhyGone).
  std::string WhyGone(bool AskDriver);
  // Closes the port whose device has gone and enters the state before "Init".
  void LeavePortGone(const std::string& Why);
  // Updates the status line under the lock and shows it.
  void UpdateStatus(const std::function<void(TStatusLine&)>& Change);

  TFormView& FView;
  TDispenser* FDriver = nullptr;
  std::optional<TPortSession> FSession;
  TFormState FState = TFormState::PortClosed;
  bool FCommandRunning = false;
  std::string FGoneDuringCommand;  // how the watch saw the device go while a command ran
  std::mutex FStatusLock;
  TStatusLine FStatus;
};
