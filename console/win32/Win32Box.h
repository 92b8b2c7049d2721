#pragma once
// The console's own message boxes, over its window: the application's
// default error handler (an error that leaves an event handler is shown in
// a modal box, and the program goes on), its notices and its question.
#include <windows.h>

#include <exception>
#include <functional>
#include <string>

// The executable's file name up to its first full stop, its first letter in
// upper case and every letter after it in lower case ("kesmar-console.exe"
// gives "Kesmar-console").
std::wstring ApplicationTitle(const std::wstring& ExecutablePath);
// The title of this process.
std::wstring ApplicationTitle();

// What a box says with its icon, and the buttons it has: an error or a
// notice has OK, a question Yes and No (No the default).
enum class TBoxKind { Error, Information, Question };

// A modal box owned by Owner with Kind's icon and buttons and Text, centred
// on Owner. It is as wide as its text and Title need, up to a width where
// the text wraps, inside a word too (a 400-digit port number); it never
// grows past the monitor's free area: a text taller than it scrolls, and
// its buttons stay in reach. The text is selectable, for copying. Returns
// the button pressed: IDOK, IDYES or IDNO (Esc and the close box answer No
// to a question).
int ShowBox(HWND Owner, TBoxKind Kind, const std::wstring& Title, const std::wstring& Text);
// The same box without a loop of its own: Owner goes on handling its
// messages (and showing what happens) behind it, held from input until the
// box is answered; Answered is then called with the button. The message
// loops hand it its keys through IsBoxMessage.
HWND OpenBox(HWND Owner, TBoxKind Kind, const std::wstring& Title, const std::wstring& Text,
             std::function<void(int)> Answered);
// Handles Message when it is a key for a box that OpenBox opened, as a
// dialog does (Tab, Enter, Esc); false for any other message.
bool IsBoxMessage(MSG& Message);
// The error box with the error's text and a full stop appended, and the
// application's title.
void ShowException(HWND Owner, const std::exception& Error);
