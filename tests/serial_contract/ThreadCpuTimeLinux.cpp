/*
 * Adds the user and system time Linux reports for the calling thread through RUSAGE_THREAD.
 */
#include <sys/resource.h>

#include "ThreadCpuTime.h"

std::chrono::microseconds ThreadCpuTime() {
  rusage Usage{};
  ::getrusage(RUSAGE_THREAD, &Usage);
  return std::chrono::seconds(Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec) +
         std::chrono::microseconds(Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec);
}
