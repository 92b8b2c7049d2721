#include "Win32ErrorBox.h"

#include "WindowsText.h"

std::wstring ApplicationTitle(const std::wstring& ExecutablePath) {
  const size_t Slash = ExecutablePath.find_last_of(L"\\/");
  std::wstring Stem = ExecutablePath.substr(Slash == std::wstring::npos ? 0 : Slash + 1);
  Stem = Stem.substr(0, Stem.find(L'.'));
  if (Stem.empty()) return Stem;
  CharUpperBuffW(Stem.data(), 1);
  CharLowerBuffW(Stem.data() + 1, static_cast<DWORD>(Stem.size() - 1));
  return Stem;
}

void ShowException(HWND Owner, const std::exception& Error) {
  wchar_t Path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, Path, MAX_PATH);
  MessageBoxW(Owner, (Widen(Error.what()) + L".").c_str(), ApplicationTitle(Path).c_str(), MB_OK | MB_ICONERROR);
}
