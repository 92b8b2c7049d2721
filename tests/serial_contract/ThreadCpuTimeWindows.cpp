/*
 * Adds the kernel and user time GetThreadTimes reports for the calling thread, or gives zero when
 * that call fails.
 */
#include <windows.h>

#include "ThreadCpuTime.h"

namespace {

// FILETIME counts 100 ns steps.
std::chrono::microseconds FromFileTime(const FILETIME& Time) {
  const uint64_t Steps = (uint64_t{Time.dwHighDateTime} << 32) | Time.dwLowDateTime;
  // Ten steps make a microsecond and the rest is dropped: 25 steps give 2.
  return std::chrono::microseconds(Steps / 10);
}

}  // namespace

std::chrono::microseconds ThreadCpuTime() {
  FILETIME Created{}, Exited{}, Kernel{}, User{};
  if (!GetThreadTimes(GetCurrentThread(), &Created, &Exited, &Kernel, &User)) return {};
  return FromFileTime(Kernel) + FromFileTime(User);
}
