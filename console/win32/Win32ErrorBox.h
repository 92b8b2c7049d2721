#pragma once
// The application's default error handler: an error that leaves an event
// handler is shown in a modal box, and the program goes on.
#include <windows.h>

#include <exception>
#include <string>

// The executable's file name up to its first full stop, its first letter in
// upper case and every letter after it in lower case ("kesmar-console.exe"
// gives "Kesmar-console").
std::wstring ApplicationTitle(const std::wstring& ExecutablePath);
// The title of this process.
std::wstring ApplicationTitle();

// A modal box owned by Owner with the error icon, an OK button, the error's
// text with a full stop appended, and the application's title.
void ShowException(HWND Owner, const std::exception& Error);
