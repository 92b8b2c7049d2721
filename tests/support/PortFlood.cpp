#include "PortFlood.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <system_error>
#include <vector>

size_t FloodDevice(const std::string& Path, std::chrono::milliseconds Duration, uint32_t Seed) {
  const int Device = ::open(Path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (Device < 0) throw std::system_error(errno, std::generic_category(), "open " + Path);
  termios Raw{};
  if (::tcgetattr(Device, &Raw) == 0) {
    ::cfmakeraw(&Raw);
    ::tcsetattr(Device, TCSANOW, &Raw);
  }
  std::mt19937 Random(Seed);
  std::vector<uint8_t> Chunk(4096);
  const auto Refill = [&] {
    for (uint8_t& Byte : Chunk) Byte = static_cast<uint8_t>(Random());
  };
  Refill();
  size_t Taken = 0;
  const auto Deadline = std::chrono::steady_clock::now() + Duration;
  for (auto Now = std::chrono::steady_clock::now(); Now < Deadline; Now = std::chrono::steady_clock::now()) {
    const ssize_t Written = ::write(Device, Chunk.data(), Chunk.size());
    if (Written > 0) {
      Taken += static_cast<size_t>(Written);
      Refill();
      continue;
    }
    if (Written < 0 && errno != EAGAIN && errno != EINTR) break;
    // Full: wait until it takes more, or the time is up.
    pollfd Poll{Device, POLLOUT, 0};
    const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Now).count();
    ::poll(&Poll, 1, static_cast<int>(Left) + 1);
  }
  ::close(Device);
  return Taken;
}
