#pragma once
// The peer's end on a real port: opened raw at 9600 8N1 with termios, no
// flow control, reads timed by poll.
#include <string>

#include "RealTimeLine.h"

class TRawTerminalEnd final : public TPeerEnd {
 public:
  // Throws std::runtime_error when the port cannot be opened or set up.
  explicit TRawTerminalEnd(const std::string& Path);
  ~TRawTerminalEnd() override;
  TRawTerminalEnd(const TRawTerminalEnd&) = delete;
  TRawTerminalEnd& operator=(const TRawTerminalEnd&) = delete;

  void Send(const std::vector<uint8_t>& Bytes) override;
  std::vector<uint8_t> Receive(std::size_t Count, milliseconds Timeout) override;

  int Descriptor() const { return FDescriptor; }

 private:
  int FDescriptor = -1;
};
