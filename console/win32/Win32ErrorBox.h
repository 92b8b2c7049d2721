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

// A modal box owned by Owner with the error icon, Text and an OK button,
// centred on Owner. It is as wide as its text and Title need, up to a width
// where the text wraps, inside a word too (a 400-digit port number); it never
// grows past the monitor's free area: a text taller than it scrolls, and OK
// stays in reach. The text is selectable, for copying.
void ShowErrorBox(HWND Owner, const std::wstring& Title, const std::wstring& Text);
// The box with the error's text and a full stop appended, and the
// application's title.
void ShowException(HWND Owner, const std::exception& Error);
