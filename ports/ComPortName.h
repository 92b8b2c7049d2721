#pragma once
// The driver names a port "ComN:"; each platform's serial service reads the
// number back from that name.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The port number of a name "ComN:", N from 1 to 255 in decimal without
// leading zeros; nullopt for anything else.
std::optional<uint8_t> ParseComPortName(std::string_view Name);
// The number N alone, by the same rule (the "com12" of a port map entry, the
// "COM12" a system names).
std::optional<uint8_t> ParseComPortNumber(std::string_view Digits);
// The port as people and the journal name it: "COM12".
std::string ComPortLabel(unsigned PortNumber);
