#pragma once
// One serial device held for exclusive use. The owner puts the terminal
// settings back as it found them, leaves exclusive mode, drops the lock,
// closes the descriptor and removes its lock file (DeviceLockFile.h) when it
// goes, so no failure path can leak the port or leave it changed.
#include <termios.h>

#include <optional>
#include <string>

#include "DeviceLockFile.h"
#include "FileFacts.h"

class TSerialDevice {
 public:
  // Opens Path read-write and non-blocking, never as the controlling
  // terminal; it must be a terminal that no one else holds (by a lock, the
  // exclusive flag, a lock file in /run/lock under the device's name or a
  // link's, or simply an open descriptor, the far end of a pseudo-terminal
  // aside), that is no process's
  // controlling terminal (a login session's terminal is not a port) and that
  // is not the pseudo-terminal multiplexer. When that fails, a device that
  // owns no descriptor (IsOpen false) that tells why.
  static TSerialDevice Open(const std::string& Path);
  // The same, but only the device Path led to when it was judged (Judged;
  // nullopt when it led nowhere then): a device that Path has come to lead
  // to since is refused, so nothing swapped in between is ever used.
  static TSerialDevice OpenAsJudged(const std::string& Path, const std::optional<TFileIdentity>& Judged);

  TSerialDevice() = default;
  ~TSerialDevice();
  TSerialDevice(TSerialDevice&& Other) noexcept;
  TSerialDevice& operator=(TSerialDevice&& Other) noexcept;
  TSerialDevice(const TSerialDevice&) = delete;
  TSerialDevice& operator=(const TSerialDevice&) = delete;

  bool IsOpen() const { return FDescriptor >= 0; }
  int Descriptor() const { return FDescriptor; }

  // Why Open failed: the errno of the failing step (ENOTTY for a file that is
  // not a terminal), or 0 when the device was refused on purpose; then
  // Refusal says why in one sentence.
  int OpenError() const { return FOpenError; }
  const std::string& Refusal() const { return FRefusal; }

 private:
  explicit TSerialDevice(int Descriptor) : FDescriptor(Descriptor) {}
  static TSerialDevice Failed(int Error, std::string Refusal = {});
  // Open, and OpenAsJudged when Judged is given.
  static TSerialDevice OpenDevice(const std::string& Path, const std::optional<TFileIdentity>* Judged);
  void Release();

  int FDescriptor = -1;
  bool FExclusive = false;
  std::optional<termios> FFound;  // the settings before the open, put back on release
  TDeviceLockFile FLockFile;
  int FOpenError = 0;
  std::string FRefusal;
};
