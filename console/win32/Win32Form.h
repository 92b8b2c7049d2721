#pragma once
// The operator window as a native Win32 window: the message log, the port
// buttons, the seven command buttons, the "Инфо" menu and the "Журнал"
// menu, with the status line under the client area. Controls, captions, positions, tab order and
// start states come from Win32Controls.h; what the handlers do comes from
// TFormLogic (console/core/) and its port session (session/), the log lines
// from LogLine (journal/).
#include <windows.h>

#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "Dispenser.h"
#include "FormLogic.h"
#include "Journal.h"
#include "Win32CommandRunner.h"
#include "Win32Controls.h"

class TForm1 final : private TFormView {
 public:
  // Creates the window and its controls and runs FormCreate; the window is
  // shown by Run.
  explicit TForm1(HINSTANCE Instance);
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // Shows the window as Show asks and runs the message loop until the
  // program ends; returns its exit code.
  int Run(int Show);

  void FormCreate();
  void ButtonComPortClick();
  void ButtonStatusClick();
  void ButtonExitClick();
  void ButtonLowerTestClick();
  void ButtonReadPortClick();
  void ButtonUpperTestClick();
  void ButtonUpperDispenseClick();
  void ButtonLowerDispenseClick();
  void ButtonUpperLowerClick();
  void ButtonPurgeClick();
  void AboutDeveloper1Click();
  void MailClick();
  void OpenJournalFolderClick();
  void SaveLogAsClick();

 private:
  using THandler = void (TForm1::*)();
  static LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
  LRESULT Dispatch(UINT Message, WPARAM WParam, LPARAM LParam);
  void CreateControls();
  // Places and sizes the controls, their font and the window for Dpi.
  void FitToDpi(UINT Dpi);
  HMENU CreateMainMenu() const;
  // Every handler runs through here: an error that leaves it goes to the
  // error box, and the program goes on.
  void Invoke(THandler Handler);
  // A push button of this window's, for Enter.
  bool IsOwnButton(HWND Control) const;
  // Moves the focus on from From, which a new state has held.
  void HandFocusOn(HWND From);
  // Asks, in the operator's language, whether to give the running command
  // up and close the window; the command goes on meanwhile.
  void AskToAbandon();
  void OnCommand(int Id);
  // Hands a log line, already in the journal, to the window's thread, which
  // shows it (ShowLogLines). Called on the thread that runs a driver call.
  void ShowLogLine(const std::string& Line);
  void ShowLogLines();
  void ShowStatusText();
  // A box over the window with Text, which can be selected and copied.
  void ShowText(const std::wstring& Title, const std::wstring& Text);
  // Gives To the focus, or keeps it for when the question is answered.
  void PutFocus(HWND To);
  HWND Control(TControlId Id) const { return GetDlgItem(FWindow, Id); }

  // TFormView
  std::string FieldText(TFormControl Field) const override;
  void SetEnabled(TFormControl Control, bool Enabled) override;
  void RememberFocus() override;
  void RestoreFocus() override;
  void Focus(TFormControl Control) override;
  void RunDriverCall(const std::function<void()>& Call) override;
  void ShowStatus(const std::string& Text) override;

  HWND FWindow = nullptr;
  HMENU FMenu = nullptr;
  HFONT FFont = nullptr;
  HFONT FPortFont = nullptr;  // FFont, narrowed to fit the port field where need be
  HWND FFocus = nullptr;
  bool FFocusPlaced = false;     // a handler gave the focus to a control of its choice
  SIZE FDesignedSize{};          // the window with the client area and the status line
  bool FCloseRequested = false;  // the operator gave the running command up to close
  HWND FQuestion = nullptr;      // the open question whether to stop and close
  TWin32CommandRunner Runner{FWindow};
  TFormLogic Logic{*this};
  std::unique_ptr<TJournal> FJournal;

  // What the driver's thread hands to the window's thread.
  std::mutex FPendingLock;
  std::deque<std::wstring> FPendingLines;
  std::wstring FPendingStatus;
  std::wstring FStatusText;  // whole; the status line may show it cut
};

// The main window, created and destroyed by the program's entry.
extern TForm1* Form1;
// The one driver, created by FormCreate and never destroyed.
extern TDispenser* Dispenser;
