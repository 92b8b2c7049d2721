#include "LinuxSerialService.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "ComPortMap.h"
#include "LineTermios.h"
#include "ReadDeadline.h"

namespace {

enum class TWait { Ready, TimedOut, Lost };

TSteadyTime Now() { return std::chrono::steady_clock::now(); }

// Waits until the descriptor offers Events or Deadline passes. A hang-up or
// error without the readiness asked for means the device is gone.
TWait WaitFor(int Descriptor, short Events, std::optional<TSteadyTime> Deadline) {
  for (;;) {
    const TSteadyTime Moment = Now();
    if (Deadline && Moment >= *Deadline) return TWait::TimedOut;
    pollfd Poll{Descriptor, Events, 0};
    const int Result = ::poll(&Poll, 1, PollTimeoutMs(Deadline, Moment));
    if (Result < 0 && errno == EINTR) continue;
    if (Result < 0) return TWait::Lost;
    if (Result == 0) continue;  // the deadline check above ends the wait
    return (Poll.revents & Events) != 0 ? TWait::Ready : TWait::Lost;
  }
}

// Lets the time pass until Deadline without looking at any device.
void WaitOut(std::optional<TSteadyTime> Deadline) {
  if (!Deadline) return;
  for (TSteadyTime Moment = Now(); Moment < *Deadline; Moment = Now())
    ::poll(nullptr, 0, PollTimeoutMs(Deadline, Moment));
}

bool WouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK; }

// A pseudo-terminal has no modem lines: there is nothing to raise or drop.
bool HasNoModemLines() { return errno == ENOTTY || errno == EINVAL; }

bool SetModemLines(int Descriptor, int Raise, int Drop) {
  if (Raise != 0 && ::ioctl(Descriptor, TIOCMBIS, &Raise) != 0) return HasNoModemLines();
  if (Drop != 0 && ::ioctl(Descriptor, TIOCMBIC, &Drop) != 0) return HasNoModemLines();
  return true;
}

}  // namespace

TLinuxSerialService::TPort* TLinuxSerialService::Find(THandle Handle) {
  const auto Port = FPorts.find(Handle);
  return Port == FPorts.end() ? nullptr : &Port->second;
}

TSerialService::THandle TLinuxSerialService::Open(const std::string& DeviceName) {
  FLastOpenError = {};
  const auto PortNumber = ParseComPortName(DeviceName);
  if (!PortNumber) return kInvalidHandle;
  const TComPortRoute Route = ResolveComPort(*PortNumber);
  if (!Route.Refusal.empty()) {
    FLastOpenError.Refusal = Route.Refusal;
    return kInvalidHandle;
  }
  TSerialDevice Device = TSerialDevice::OpenAsJudged(Route.Path, Route.Leads);
  if (!Device.IsOpen()) {
    FLastOpenError = {Device.OpenError(), Device.Refusal()};
    return kInvalidHandle;
  }
  const THandle Handle = Device.Descriptor();
  FPorts.insert_or_assign(Handle, TPort(std::move(Device)));
  return Handle;
}

bool TLinuxSerialService::SetupQueues(THandle Handle, uint32_t, uint32_t) {
  // The kernel sizes a terminal's queues itself; there is nothing to set.
  return Find(Handle) != nullptr;
}

bool TLinuxSerialService::GetLineSettings(THandle Handle, TLineSettings& Settings) {
  termios Terminal{};
  if (!Find(Handle) || ::tcgetattr(Handle, &Terminal) != 0) return false;
  TLineSettings Read = LineSettingsOf(Terminal);
  int Lines = 0;
  if (::ioctl(Handle, TIOCMGET, &Lines) == 0) {
    if ((Lines & TIOCM_DTR) != 0) Read.Flags |= TLineFlag::DtrOn;
    if ((Lines & TIOCM_RTS) != 0) Read.Flags |= TLineFlag::RtsOn;
  } else if (!HasNoModemLines()) {
    return false;
  }
  Settings = Read;
  return true;
}

bool TLinuxSerialService::SetLineSettings(THandle Handle, const TLineSettings& Settings) {
  termios Terminal{};
  if (!Find(Handle) || ::tcgetattr(Handle, &Terminal) != 0) return false;
  if (!ApplyLineSettings(Terminal, Settings) || ::tcsetattr(Handle, TCSANOW, &Terminal) != 0) return false;
  int Raise = 0;
  int Drop = 0;
  ((Settings.Flags & TLineFlag::DtrOn) != 0 ? Raise : Drop) |= TIOCM_DTR;
  ((Settings.Flags & TLineFlag::RtsOn) != 0 ? Raise : Drop) |= TIOCM_RTS;
  return SetModemLines(Handle, Raise, Drop);
}

bool TLinuxSerialService::SetTimeouts(THandle Handle, const TTimeouts& Timeouts) {
  TPort* Port = Find(Handle);
  if (!Port) return false;
  Port->Timeouts = Timeouts;
  return true;
}

bool TLinuxSerialService::ClearErrors(THandle Handle, uint32_t& WaitingInput) {
  WaitingInput = 0;
  if (!Find(Handle)) return false;
  // A terminal keeps no error state to clear; a hung-up one is gone.
  pollfd Poll{Handle, 0, 0};
  if (::poll(&Poll, 1, 0) < 0 || (Poll.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return false;
  int Waiting = 0;
  if (::ioctl(Handle, FIONREAD, &Waiting) != 0 || Waiting < 0) return false;
  WaitingInput = static_cast<uint32_t>(Waiting);
  return true;
}

bool TLinuxSerialService::Purge(THandle Handle) { return Find(Handle) != nullptr && ::tcflush(Handle, TCIOFLUSH) == 0; }

bool TLinuxSerialService::Write(THandle Handle, const uint8_t* Data, uint32_t Count, uint32_t& Written) {
  Written = 0;
  TPort* Port = Find(Handle);
  if (!Port) return false;
  const auto Deadline = WriteDeadline(Port->Timeouts, Count, Now());
  while (Written < Count) {
    const ssize_t Result = ::write(Handle, Data + Written, Count - Written);
    if (Result > 0) {
      Written += static_cast<uint32_t>(Result);
    } else if (Result < 0 && errno == EINTR) {
      continue;
    } else if (Result < 0 && WouldBlock()) {
      const TWait Wait = WaitFor(Handle, POLLOUT, Deadline);
      if (Wait == TWait::TimedOut) return true;  // a short write, not a failure
      if (Wait == TWait::Lost) {
        Port->Gone = true;
        return false;
      }
    } else {
      // EIO, ENXIO, ENODEV: the terminal has hung up or its device has gone.
      Port->Gone = Result < 0 && (errno == EIO || errno == ENXIO || errno == ENODEV);
      return false;
    }
  }
  return true;
}

bool TLinuxSerialService::Read(THandle Handle, uint8_t* Buffer, uint32_t Count, uint32_t& Read) {
  Read = 0;
  TPort* Port = Find(Handle);
  if (!Port) return false;
  const TSteadyTime Start = Now();
  // A lost device is readable at once, forever: a read that begins on one
  // waits out the time-out before failing, so that a caller reading in a
  // loop keeps its timing and does not spin. Without a total time-out
  // there is nothing to wait.
  if (DeviceGone(Handle)) {
    WaitOut(ReadDeadline(Port->Timeouts, Count, Start, std::nullopt));
    return false;
  }
  std::optional<TSteadyTime> LastByte;
  bool Readable = false;  // poll has just said that bytes are there
  // Every byte is taken as soon as poll says it is there, so the interval
  // limit counts from its arrival and a read ends the moment its count is in.
  while (Read < Count) {
    const ssize_t Result = ::read(Handle, Buffer + Read, Count - Read);
    if (Result < 0 && errno == EINTR) continue;
    if (Result > 0) {
      Read += static_cast<uint32_t>(Result);
      LastByte = Now();
      // A terminal's read hands over all that waits: one that came short
      // left nothing behind, and only poll can tell of the next byte.
      if (Read == Count) break;
    } else if (!(Result == 0 || WouldBlock()) || Readable) {
      // With VMIN = VTIME = 0 a terminal reads 0 bytes when none wait; only
      // after poll said it was readable does that mean the device is gone.
      break;
    }
    const TWait Wait = WaitFor(Handle, POLLIN, ReadDeadline(Port->Timeouts, Count, Start, LastByte));
    if (Wait == TWait::TimedOut) return true;  // a time-out brings what came, possibly nothing
    if (Wait == TWait::Lost) break;
    Readable = true;
  }
  if (Read == Count) return true;
  // The device went while the read waited: the read ends at once, and
  // bytes that came before are still delivered; the next read reports the
  // loss.
  Port->Gone = true;
  return Read > 0;
}

bool TLinuxSerialService::DeviceGone(THandle Handle) {
  TPort* Port = Find(Handle);
  if (!Port) return false;
  if (Port->Gone) return true;
  // A terminal whose far side closed, or whose driver let go of the device
  // (an unplugged adapter is hung up before its node goes), reports a
  // hang-up or an error.
  pollfd Poll{Handle, 0, 0};
  Port->Gone = ::poll(&Poll, 1, 0) == 1 && (Poll.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  return Port->Gone;
}

void TLinuxSerialService::Close(THandle Handle) { FPorts.erase(Handle); }
