#pragma once
// The driver, the log-line rule and the journal speak UTF-8; Windows speaks
// UTF-16.
#include <string>

std::wstring Widen(const std::string& Text);
std::string Narrow(const std::wstring& Text);
