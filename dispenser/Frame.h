#pragma once
// Block check and hex dumps, shared by the driver and the virtual dispenser.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

using TBuffer = std::array<uint8_t, 256>;

// Exclusive OR of the first Count bytes of Buffer (0 for none).
uint8_t CalcBcc(const TBuffer& Buffer, uint8_t Count);

// One byte as the driver's "%0x" shows it: upper-case hex, no leading zeros.
std::string HexByte(uint8_t Value);

// For each byte in order, one space and HexByte: " 4 50 2 46 3 13".
std::string HexDump(const uint8_t* Bytes, size_t Count);
