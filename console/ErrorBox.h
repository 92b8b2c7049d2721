#pragma once
// The application's default error handler: an error that leaves an event
// handler is shown in a modal box, and the program goes on.
#include <QString>
#include <exception>

// The executable's file name up to its first full stop, its first letter in
// upper case and every letter after it in lower case ("kesmar-console" gives
// "Kesmar-console").
QString ApplicationTitle(const QString& ExecutablePath);
// The title of this process.
QString ApplicationTitle();

// A modal box with the error icon, an OK button, the error's text with a full
// stop appended, and the application's title. Returns when it is closed.
void ShowException(const std::exception& Error);
