#pragma once
// The processor time the calling thread has used, to tell a wait from a
// busy loop.
#include <chrono>

std::chrono::microseconds ThreadCpuTime();
