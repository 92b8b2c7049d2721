#pragma once
// A pseudo-terminal pair for tests: the slave is the serial port under test,
// the master is the far end of the line (the device). Both descriptors are
// closed when the pair goes. The slave starts in raw mode, so bytes cross
// unchanged and nothing is echoed back to the master.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TPseudoTerminal {
 public:
  // Throws std::runtime_error when the pair cannot be made.
  TPseudoTerminal();
  ~TPseudoTerminal();
  TPseudoTerminal(const TPseudoTerminal&) = delete;
  TPseudoTerminal& operator=(const TPseudoTerminal&) = delete;

  int Master() const { return FMaster; }
  int Slave() const { return FSlave; }
  // The slave's device path (/dev/pts/N), to open as a serial port.
  const std::string& SlavePath() const { return FSlavePath; }

  // Closing the master takes the device away from whoever holds the slave.
  void CloseMaster();
  void CloseSlave();

  // Writes all bytes into the line from the device's end; throws on failure.
  void WriteMaster(const std::vector<uint8_t>& Bytes);
  // Reads what the port sent, until Count bytes came or Timeout passed.
  std::vector<uint8_t> ReadMaster(std::size_t Count, std::chrono::milliseconds Timeout);
  // Waits until the port's input queue holds at least Count bytes, or
  // Timeout passes; true when they are there.
  bool WaitForInput(std::size_t Count, std::chrono::milliseconds Timeout);

 private:
  int FMaster = -1;
  int FSlave = -1;
  std::string FSlavePath;
};
