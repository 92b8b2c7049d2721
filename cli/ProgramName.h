#pragma once

#include "KesmarVersion.h"

// How the program names itself on standard error and in its journal.
inline constexpr char kProgramName[] = "kesmar-cli";
inline constexpr char kProgramVersion[] = "kesmar-cli " KESMAR_VERSION;
