/*
 * Opens a real serial device raw at 9600 8N1 and moves the peer's bytes over that one descriptor,
 * which the constructor acquires and the destructor closes.
 */
#include "RawTerminalEnd.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "DescriptorBytes.h"

TRawTerminalEnd::TRawTerminalEnd(const std::string& Path) {
  // O_NOCTTY keeps the port from becoming the test's controlling terminal; O_NONBLOCK keeps the
  // open from waiting for carrier.
  FDescriptor = ::open(Path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (FDescriptor < 0) throw std::runtime_error("the peer " + Path + " cannot be opened: " + std::strerror(errno));
  termios Terminal{};
  bool Ready = ::tcgetattr(FDescriptor, &Terminal) == 0;
  if (Ready) {
    ::cfmakeraw(&Terminal);
    ::cfsetispeed(&Terminal, B9600);
    ::cfsetospeed(&Terminal, B9600);
    Terminal.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    Terminal.c_cflag |= CS8 | CLOCAL | CREAD;
    Terminal.c_iflag &= ~(IXON | IXOFF | IXANY);
    Terminal.c_cc[VMIN] = 0;
    Terminal.c_cc[VTIME] = 0;
    Ready = ::tcsetattr(FDescriptor, TCSANOW, &Terminal) == 0 && ::tcflush(FDescriptor, TCIOFLUSH) == 0;
  }
  if (!Ready) {
    // The reason is copied before close, which may overwrite errno. A constructor that throws runs
    // no destructor, so the descriptor is closed here.
    const std::string Why = std::strerror(errno);
    ::close(FDescriptor);
    throw std::runtime_error("the peer " + Path + " cannot be set to 9600 8N1 raw: " + Why);
  }
}

TRawTerminalEnd::~TRawTerminalEnd() { ::close(FDescriptor); }

void TRawTerminalEnd::Send(const std::vector<uint8_t>& Bytes) { WriteAllBytes(FDescriptor, Bytes); }

std::vector<uint8_t> TRawTerminalEnd::Receive(std::size_t Count, milliseconds Timeout) {
  return ReadBytesFor(FDescriptor, Count, Timeout);
}
