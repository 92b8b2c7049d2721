#pragma once
// Tr: a text the programs add, in the language in use (LanguageInUse). The
// English text is the key; the Russian ones live in the catalogue files
// language/ru/*.po, which a translator edits without touching code. A text
// with no Russian entry stays English (a test keeps every text entered).
//
//   Tr("Port: not open")
//   Tr("Port {1} did not open: {2}", {std::to_string(Number), Why})
//
// Only the texts around the window's fixed parts go through Tr: the fixed
// captions and the log lines never change with the language.
#include <initializer_list>
#include <string>
#include <string_view>

#include "Catalogue.h"

std::string Tr(std::string_view English);
// The text with {1}, {2}, ... replaced by Values in order, after translation.
std::string Tr(std::string_view English, std::initializer_list<std::string_view> Values);

// Marks a text that is kept in a table and translated where it is shown
// (Tr(Row.Help)), so that the catalogue's test finds it.
constexpr const char* TrLater(const char* English) { return English; }

// {1}, {2}, ... in Text replaced by Values in order; any other brace stays.
std::string FillPlaceholders(std::string_view Text, std::initializer_list<std::string_view> Values);

// The Russian catalogue built into the programs.
const TCatalogue& RussianCatalogue();
