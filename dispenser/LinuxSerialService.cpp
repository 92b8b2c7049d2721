// The termios service is being written; until then no port opens.
#include "LinuxSerialService.h"

TSerialService::THandle TLinuxSerialService::Open(const std::string&) { return kInvalidHandle; }
bool TLinuxSerialService::SetupQueues(THandle, uint32_t, uint32_t) { return false; }
bool TLinuxSerialService::GetLineSettings(THandle, TLineSettings&) { return false; }
bool TLinuxSerialService::SetLineSettings(THandle, const TLineSettings&) { return false; }
bool TLinuxSerialService::SetTimeouts(THandle, const TTimeouts&) { return false; }
bool TLinuxSerialService::ClearErrors(THandle, uint32_t&) { return false; }
bool TLinuxSerialService::Purge(THandle) { return false; }
bool TLinuxSerialService::Write(THandle, const uint8_t*, uint32_t, uint32_t&) { return false; }
bool TLinuxSerialService::Read(THandle, uint8_t*, uint32_t, uint32_t& Read) { Read = 0; return false; }
void TLinuxSerialService::Close(THandle) {}
