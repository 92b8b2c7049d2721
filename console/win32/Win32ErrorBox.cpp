#include "Win32ErrorBox.h"

#include "ExecutableStem.h"
#include "WindowsText.h"

std::wstring ApplicationTitle(const std::wstring& ExecutablePath) {
  std::wstring Stem = ExecutableStem(ExecutablePath);
  if (Stem.empty()) return Stem;
  CharUpperBuffW(Stem.data(), 1);
  CharLowerBuffW(Stem.data() + 1, static_cast<DWORD>(Stem.size() - 1));
  return Stem;
}

std::wstring ApplicationTitle() {
  wchar_t Path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, Path, MAX_PATH);
  return ApplicationTitle(Path);
}

void ShowException(HWND Owner, const std::exception& Error) {
  MessageBoxW(Owner, (Widen(Error.what()) + L".").c_str(), ApplicationTitle().c_str(), MB_OK | MB_ICONERROR);
}
