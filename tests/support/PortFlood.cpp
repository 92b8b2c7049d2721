/*
 * Writes generated bytes to a device until the time is up or a write fails, and counts those it
 * took. Both public functions share one loop and differ only in the generator that fills its
 * chunks.
 */
#include "PortFlood.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <random>
#include <system_error>

namespace {

size_t Flood(const std::string& Path, std::chrono::milliseconds Duration, const std::function<uint8_t()>& NextByte) {
  // Non-blocking, so a full device returns EAGAIN and the deadline still holds.
  const int Device = ::open(Path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (Device < 0) throw std::system_error(errno, std::generic_category(), "open " + Path);
  // Raw mode keeps the terminal from altering the bytes, such as adding a carriage return before a
  // newline.
  termios Raw{};
  if (::tcgetattr(Device, &Raw) == 0) {
    ::cfmakeraw(&Raw);
    ::tcsetattr(Device, TCSANOW, &Raw);
  }
  std::vector<uint8_t> Chunk(4096);
  std::generate(Chunk.begin(), Chunk.end(), NextByte);
  size_t Sent = 0;  // of the chunk: the rest goes before any new byte
  size_t Taken = 0;
  const auto Deadline = std::chrono::steady_clock::now() + Duration;
  for (auto Now = std::chrono::steady_clock::now(); Now < Deadline; Now = std::chrono::steady_clock::now()) {
    const ssize_t Written = ::write(Device, Chunk.data() + Sent, Chunk.size() - Sent);
    if (Written > 0) {
      Taken += static_cast<size_t>(Written);
      Sent += static_cast<size_t>(Written);
      // If a write takes 1000 of the 4096 bytes, the next one starts at byte 1000; a refill waits
      // until all are gone.
      if (Sent == Chunk.size()) {
        std::generate(Chunk.begin(), Chunk.end(), NextByte);
        Sent = 0;
      }
      continue;
    }
    if (Written < 0 && errno != EAGAIN && errno != EINTR) break;
    // Full: wait until it takes more, or the time is up.
    pollfd Poll{Device, POLLOUT, 0};
    // The cast drops a part of a millisecond; the added one keeps the last wait from being zero.
    const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Now).count();
    ::poll(&Poll, 1, static_cast<int>(Left) + 1);
  }
  ::close(Device);
  return Taken;
}

}  // namespace

size_t FloodDevice(const std::string& Path, std::chrono::milliseconds Duration, uint32_t Seed) {
  std::mt19937 Random(Seed);
  return Flood(Path, Duration, [&] { return static_cast<uint8_t>(Random()); });
}

size_t FloodDevice(const std::string& Path, std::chrono::milliseconds Duration, const std::vector<uint8_t>& Pattern) {
  // Next outlives each chunk: a three-byte Pattern ends a chunk of 4096 on its first byte, and the
  // next chunk starts with its second. Pattern must not be empty.
  size_t Next = 0;
  return Flood(Path, Duration, [&] {
    const uint8_t Byte = Pattern.at(Next);
    Next = (Next + 1) % Pattern.size();
    return Byte;
  });
}
