#pragma once
// Opens a terminal as Wine's server opens a COM port's device: from a new
// session's leader that has no terminal, without O_NOCTTY.
#include <optional>
#include <string>

// Whether the terminal became that leader's controlling terminal; nothing
// when the open itself failed.
std::optional<bool> TakenByASessionLeadersOpen(const std::string& Device);
