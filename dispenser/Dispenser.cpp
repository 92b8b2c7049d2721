// The driver's operations are being written; this file only keeps the build whole meanwhile.
#include "Dispenser.h"
