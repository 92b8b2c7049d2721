/*
 * Converts text between UTF-8 and UTF-16, each way in two system calls: one measures, one fills.
 */
#include "WindowsText.h"

#include <windows.h>

std::wstring Widen(const std::string& Text) {
  // The system call fails on a length of zero, so empty text returns here.
  if (Text.empty()) return {};
  const int Size = MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0);
  std::wstring Wide(static_cast<size_t>(Size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Wide.data(), Size);
  return Wide;
}

std::string Narrow(const std::wstring& Text) {
  if (Text.empty()) return {};
  const int Size =
      WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0, nullptr, nullptr);
  // Size counts bytes: U+00E9, one UTF-16 unit, takes two.
  std::string Result(static_cast<size_t>(Size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Result.data(), Size, nullptr, nullptr);
  return Result;
}
