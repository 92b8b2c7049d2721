/*
 * Moves bytes through a descriptor despite partial transfers and interrupted calls. Writing goes
 * on until everything is taken or an error throws, with no time limit; reading works against a
 * deadline and returns what it has, so the caller must check the size.
 */
#include "DescriptorBytes.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>

int PollMillisecondsLeft(std::chrono::steady_clock::time_point Deadline) {
  // Rounded up: 0.4 ms left gives 1, where 0 would make the callers poll without waiting until the
  // deadline.
  const auto Left = std::chrono::ceil<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now()).count();
  return Left > 0 ? static_cast<int>(Left) : 0;
}

void WriteAllBytes(int Descriptor, const std::vector<uint8_t>& Bytes) {
  std::size_t Done = 0;
  while (Done < Bytes.size()) {
    const ssize_t Result = ::write(Descriptor, Bytes.data() + Done, Bytes.size() - Done);
    if (Result < 0 && errno == EINTR) continue;
    if (Result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A descriptor opened non-blocking waits here for room.
      pollfd Poll{Descriptor, POLLOUT, 0};
      ::poll(&Poll, 1, -1);
      continue;
    }
    const std::string Where = "write to the far end of the line (descriptor " + std::to_string(Descriptor) + ")";
    if (Result < 0) throw std::system_error(errno, std::generic_category(), Where + " failed");
    // Without this, a write that takes nothing would repeat forever.
    if (Result == 0) throw std::runtime_error(Where + " took no byte");
    Done += static_cast<std::size_t>(Result);
  }
}

std::vector<uint8_t> ReadBytesFor(int Descriptor, std::size_t Count, std::chrono::milliseconds Timeout) {
  const auto Deadline = std::chrono::steady_clock::now() + Timeout;
  std::vector<uint8_t> Bytes;
  while (Bytes.size() < Count) {
    pollfd Poll{Descriptor, POLLIN, 0};
    const int Ready = ::poll(&Poll, 1, PollMillisecondsLeft(Deadline));
    if (Ready < 0 && errno == EINTR) continue;
    // Bytes that arrived before a hang-up still show as POLLIN and are read first.
    if (Ready <= 0 || (Poll.revents & POLLIN) == 0) break;
    std::array<uint8_t, 4096> Chunk{};
    // Asks for no more than is still wanted, so later bytes stay queued for the next call.
    const ssize_t Result = ::read(Descriptor, Chunk.data(), std::min(Chunk.size(), Count - Bytes.size()));
    if (Result < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (Result <= 0) break;
    Bytes.insert(Bytes.end(), Chunk.begin(), Chunk.begin() + Result);
  }
  return Bytes;
}
