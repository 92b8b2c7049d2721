#pragma once
// A stray program that floods a port: it opens the device without taking it
// over (no lock, no exclusive flag), writes as fast as the device takes them
// for a while, never reads, and closes it.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Random bytes. Returns how many bytes the device took; throws
// std::system_error when it cannot be opened.
size_t FloodDevice(const std::string& Path, std::chrono::milliseconds Duration, uint32_t Seed = 1);
// Pattern over and over (frames the device answers, say), never cut short
// by a write that took only part of a chunk.
size_t FloodDevice(const std::string& Path, std::chrono::milliseconds Duration, const std::vector<uint8_t>& Pattern);
