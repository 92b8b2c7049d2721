#include "LinuxSerialService.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "ComPortMap.h"
#include "LineSpeed.h"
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

bool ApplyFraming(termios& Terminal, const TLineSettings& Settings) {
  Terminal.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
  switch (Settings.ByteSize) {
    case 5: Terminal.c_cflag |= CS5; break;
    case 6: Terminal.c_cflag |= CS6; break;
    case 7: Terminal.c_cflag |= CS7; break;
    case 8: Terminal.c_cflag |= CS8; break;
    default: return false;
  }
  switch (Settings.Parity) {
    case 0: break;                                                 // none
    case 1: Terminal.c_cflag |= PARENB | PARODD; break;            // odd
    case 2: Terminal.c_cflag |= PARENB; break;                     // even
    case 3: Terminal.c_cflag |= PARENB | CMSPAR | PARODD; break;   // mark
    case 4: Terminal.c_cflag |= PARENB | CMSPAR; break;            // space
    default: return false;
  }
  switch (Settings.StopBits) {
    case 0: break;                                // one
    case 2: Terminal.c_cflag |= CSTOPB; break;    // two; one and a half has no termios form
    default: return false;
  }
  return true;
}

uint8_t ParityOf(const termios& Terminal) {
  if ((Terminal.c_cflag & PARENB) == 0) return 0;
  const bool Odd = (Terminal.c_cflag & PARODD) != 0;
  if ((Terminal.c_cflag & CMSPAR) != 0) return Odd ? 3 : 4;
  return Odd ? 1 : 2;
}

uint8_t ByteSizeOf(const termios& Terminal) {
  switch (Terminal.c_cflag & CSIZE) {
    case CS5: return 5;
    case CS6: return 6;
    case CS7: return 7;
    default: return 8;
  }
}

}  // namespace

TLinuxSerialService::TPort* TLinuxSerialService::Find(THandle Handle) {
  const auto Port = FPorts.find(Handle);
  return Port == FPorts.end() ? nullptr : &Port->second;
}

TSerialService::THandle TLinuxSerialService::Open(const std::string& DeviceName) {
  const auto PortNumber = ParseComPortName(DeviceName);
  if (!PortNumber) return kInvalidHandle;
  TSerialDevice Device = TSerialDevice::Open(ResolveComPort(*PortNumber));
  if (!Device.IsOpen()) return kInvalidHandle;
  const THandle Handle = Device.Descriptor();
  FPorts[Handle] = TPort{std::move(Device), TTimeouts{}};
  return Handle;
}

bool TLinuxSerialService::SetupQueues(THandle Handle, uint32_t, uint32_t) {
  // The kernel sizes a terminal's queues itself; there is nothing to set.
  return Find(Handle) != nullptr;
}

bool TLinuxSerialService::GetLineSettings(THandle Handle, TLineSettings& Settings) {
  termios Terminal{};
  if (!Find(Handle) || ::tcgetattr(Handle, &Terminal) != 0) return false;
  Settings.BaudRate = BaudRateOf(::cfgetospeed(&Terminal));
  Settings.ByteSize = ByteSizeOf(Terminal);
  Settings.Parity = ParityOf(Terminal);
  Settings.StopBits = (Terminal.c_cflag & CSTOPB) != 0 ? 2 : 0;
  // Linux has no text mode for serial lines: every port is binary.
  Settings.Flags = TLineFlag::Binary;
  if ((Terminal.c_iflag & INPCK) != 0) Settings.Flags |= TLineFlag::ParityCheck;
  if ((Terminal.c_cflag & CRTSCTS) != 0) Settings.Flags |= TLineFlag::CtsOutputFlow;
  if ((Terminal.c_iflag & IXON) != 0) Settings.Flags |= TLineFlag::XonXoffOutput;
  if ((Terminal.c_iflag & IXOFF) != 0) Settings.Flags |= TLineFlag::XonXoffInput;
  int Lines = 0;
  if (::ioctl(Handle, TIOCMGET, &Lines) == 0) {
    if ((Lines & TIOCM_DTR) != 0) Settings.Flags |= TLineFlag::DtrOn;
    if ((Lines & TIOCM_RTS) != 0) Settings.Flags |= TLineFlag::RtsOn;
  } else if (!HasNoModemLines()) {
    return false;
  }
  return true;
}

bool TLinuxSerialService::SetLineSettings(THandle Handle, const TLineSettings& Settings) {
  termios Terminal{};
  if (!Find(Handle) || ::tcgetattr(Handle, &Terminal) != 0) return false;
  // DSR handshaking has no termios counterpart.
  if ((Settings.Flags & TLineFlag::DsrOutputFlow) != 0) return false;
  const auto Speed = SpeedOf(Settings.BaudRate);
  if (!Speed) return false;

  ::cfmakeraw(&Terminal);
  if (!ApplyFraming(Terminal, Settings)) return false;
  if (::cfsetispeed(&Terminal, *Speed) != 0 || ::cfsetospeed(&Terminal, *Speed) != 0) return false;
  // CLOCAL: the line is used whatever the modem lines say.
  Terminal.c_cflag |= CLOCAL | CREAD;
  Terminal.c_cflag &= ~CRTSCTS;
  Terminal.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
  if ((Settings.Flags & TLineFlag::CtsOutputFlow) != 0) Terminal.c_cflag |= CRTSCTS;
  if ((Settings.Flags & TLineFlag::XonXoffOutput) != 0) Terminal.c_iflag |= IXON;
  if ((Settings.Flags & TLineFlag::XonXoffInput) != 0) Terminal.c_iflag |= IXOFF;
  if ((Settings.Flags & TLineFlag::ParityCheck) != 0) Terminal.c_iflag |= INPCK;
  // Reads never wait inside the terminal: poll does the waiting, under the
  // port's time-outs.
  Terminal.c_cc[VMIN] = 0;
  Terminal.c_cc[VTIME] = 0;
  if (::tcsetattr(Handle, TCSANOW, &Terminal) != 0) return false;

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

bool TLinuxSerialService::Purge(THandle Handle) {
  return Find(Handle) != nullptr && ::tcflush(Handle, TCIOFLUSH) == 0;
}

bool TLinuxSerialService::Write(THandle Handle, const uint8_t* Data, uint32_t Count, uint32_t& Written) {
  Written = 0;
  const TPort* Port = Find(Handle);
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
      if (Wait == TWait::Lost) return false;
    } else {
      return false;
    }
  }
  return true;
}

bool TLinuxSerialService::Read(THandle Handle, uint8_t* Buffer, uint32_t Count, uint32_t& Read) {
  Read = 0;
  const TPort* Port = Find(Handle);
  if (!Port) return false;
  const TSteadyTime Start = Now();
  std::optional<TSteadyTime> LastByte;
  while (Read < Count) {
    const ssize_t Result = ::read(Handle, Buffer + Read, Count - Read);
    if (Result > 0) {
      Read += static_cast<uint32_t>(Result);
      LastByte = Now();
      continue;
    }
    if (Result < 0 && errno == EINTR) continue;
    if (Result < 0 && WouldBlock()) {
      const TWait Wait = WaitFor(Handle, POLLIN, ReadDeadline(Port->Timeouts, Count, Start, LastByte));
      if (Wait == TWait::TimedOut) return true;  // a time-out brings what came, possibly nothing
      if (Wait == TWait::Ready) continue;
    }
    // The device is gone: end of file, an I/O error, or a hang-up. Bytes that
    // came first are still delivered; the next read reports the loss.
    if (Read > 0) return true;
    // A lost device is readable at once, forever: wait out the time-out
    // before failing, so that a caller reading in a loop keeps its timing
    // and does not spin.
    WaitOut(ReadDeadline(Port->Timeouts, Count, Start, std::nullopt));
    return false;
  }
  return true;
}

void TLinuxSerialService::Close(THandle Handle) { FPorts.erase(Handle); }
