#pragma once
// Bytes in and out of a descriptor the test holds (a pseudo-terminal's
// master, a port opened raw), with poll doing the waiting.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

// Writes every byte; throws std::runtime_error when the descriptor fails.
void WriteAllBytes(int Descriptor, const std::vector<uint8_t>& Bytes);
// Reads until Count bytes came, Timeout passed or the descriptor failed.
std::vector<uint8_t> ReadBytesFor(int Descriptor, std::size_t Count, std::chrono::milliseconds Timeout);
// What is left until Deadline, as poll takes it.
int PollMillisecondsLeft(std::chrono::steady_clock::time_point Deadline);
