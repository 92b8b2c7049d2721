#pragma once
// The operator window: the message log, the port buttons, the seven command
// buttons and the Info menu. Controls, captions, positions, tab order and
// start states come from TestFormApp.ui.
#include <QMainWindow>
#include <cstdint>
#include <string>

#include "CommandRunner.h"
#include "Dispenser.h"
#include "ui_TestFormApp.h"

class TForm1 : public QMainWindow, public Ui::TForm1 {
 public:
  explicit TForm1(QWidget* Parent = nullptr);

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
  // Installed as the driver's OnMessage: one log line per report. Safe to
  // call from the thread that runs a driver call.
  void DispenserMessage(int32_t Code, const std::string& Text);

 private:
  using THandler = void (TForm1::*)(QObject*);
  void ConnectHandlers();
  void Bind(QAbstractButton* Control, THandler Handler);
  void Bind(QAction* Control, THandler Handler);
  // Every handler runs through here: an error that leaves it goes to the
  // application's default error handler.
  void Invoke(QObject* Sender, THandler Handler);
  void EnterPortOpenState();

  TCommandRunner Runner{*this};
};

// The main window, created and destroyed by the program's entry.
extern TForm1* Form1;
// The one driver, created by FormCreate and never destroyed.
extern TDispenser* Dispenser;
