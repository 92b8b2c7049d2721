#pragma once
// The line the log shows for one driver report: "<code> : <text>", with
// "Ошибка : " in front of the error codes 101..109. UTF-8 in and out; the
// console, the command line and the journal all show lines through here.
#include <cstdint>
#include <string>

std::string LogLine(int32_t Code, const std::string& Text);
