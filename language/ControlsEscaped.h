#pragma once
// Outside text (a link's target, a file or process name) as one line for a
// person to read: its control characters written as escapes (\n, \r, \xNN),
// so that a line break in a file name cannot start a line that reads like
// one of ours, and an escape sequence cannot clear or move a terminal.
// Every other byte is kept, UTF-8 included.
#include <string>

std::string ControlsEscaped(const std::string& Text);
