// The virtual line is being written; this file only keeps the build whole meanwhile.
#include "VirtualLine.h"
