#pragma once
// A stray program that floods a port: it opens the device without taking it
// over (no lock, no exclusive flag), writes random bytes as fast as the
// device takes them for a while, never reads, and closes it.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

// Returns how many bytes the device took; throws std::system_error when it
// cannot be opened.
size_t FloodDevice(const std::string& Path, std::chrono::milliseconds Duration, uint32_t Seed = 1);
