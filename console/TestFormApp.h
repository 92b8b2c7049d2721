#pragma once
// The operator window: the message log, the port buttons, the seven command
// buttons, the Info menu and the Journal menu, with the status line under
// them. Controls, captions, positions, tab order and start states come from
// TestFormApp.ui; what the handlers do comes from TFormLogic (console/core/).
#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <string>

#include "CommandRunner.h"
#include "ConsoleName.h"
#include "Dispenser.h"
#include "FormLogic.h"
#include "Journal.h"
#include "LogFeed.h"
#include "StatusLabel.h"
#include "ui_TestFormApp.h"

class TForm1 : public QMainWindow, public Ui::TForm1, private TFormView {
 public:
  // Makes the window's driver; by default one on the machine's serial ports.
  using TDriverFactory = std::function<TDispenser*()>;
  explicit TForm1(QWidget* Parent = nullptr, TDriverFactory MakeDriver = {});

  void FormCreate(QObject* Sender);
  void ButtonComPortClick(QObject* Sender);
  void ButtonStatusClick(QObject* Sender);
  void ButtonExitClick(QObject* Sender);
  void ButtonLowerTestClick(QObject* Sender);
  void ButtonReadPortClick(QObject* Sender);
  void ButtonUpperTestClick(QObject* Sender);
  void ButtonUpperDispenseClick(QObject* Sender);
  void ButtonLowerDispenseClick(QObject* Sender);
  void ButtonUpperLowerClick(QObject* Sender);
  void ButtonPurgeClick(QObject* Sender);
  void AboutDeveloper1Click(QObject* Sender);
  void MailClick(QObject* Sender);
  void OpenJournalFolderClick(QObject* Sender);
  void SaveLogAsClick(QObject* Sender);
  // One report as the driver's go, through the port session: one log line,
  // written to the journal before it returns and then shown. Safe to call
  // from the thread that runs a driver call.
  void DispenserMessage(int32_t Code, const std::string& Text);
  // Says Text once in the status line, until the next command begins. Safe
  // from any thread.
  void ShowStatusMessage(const std::string& Text);

  // The status line under the client area.
  TStatusLabel* StatusLine = nullptr;

  // This run's journal.
  const TJournal& Journal() const { return FJournal; }
  // Told once, on the thread whose write failed (or at start), that the
  // journal stopped; the window and its commands go on without it.
  void JournalStopped(const std::string& Why);

 private:
  using THandler = void (TForm1::*)(QObject*);
  void ConnectHandlers();
  void Bind(QAbstractButton* Control, THandler Handler);
  void Bind(QAction* Control, THandler Handler);
  // Every handler runs through here: an error that leaves it goes to the
  // application's default error handler.
  void Invoke(QObject* Sender, THandler Handler);
  QWidget* Widget(TFormControl Control) const;
  // Moves the focus on from From, which a new state has held.
  void HandFocusOn(QWidget* From);

  // TFormView
  std::string FieldText(TFormControl Field) const override;
  void SetEnabled(TFormControl Control, bool Enabled) override;
  void RememberFocus() override;
  void RestoreFocus() override;
  void Focus(TFormControl Control) override;
  void RunDriverCall(const std::function<void()>& Call) override;
  void ShowStatus(const std::string& Text) override;

  TDriverFactory FMakeDriver;
  TJournal FJournal{TJournal::DefaultFolder(), kConsoleName, [this](const std::string& Why) { JournalStopped(Why); }};
  TLogFeed* FLogFeed = nullptr;  // owned by MemoMessages
  TFormLogic Logic{*this};
  TCommandRunner Runner{*this, [this] { Logic.AbandonCommand(); }};
  QPointer<QWidget> FFocus;
  bool FFocusPlaced = false;  // a handler gave the focus to a control of its choice
};

// The main window, created and destroyed by the program's entry.
extern TForm1* Form1;
// The one driver, created by FormCreate and never destroyed.
extern TDispenser* Dispenser;
