/*
 * Sits between a host's pseudo-terminal and a device's, copying bytes both ways and keeping each
 * piece read as a chunk with its direction and time. A thread runs Copy from construction until
 * Stop writes to a pipe that wakes its poll. The chunk list has no lock: the thread alone touches
 * it until Stop has joined it and moves the list out.
 */
#include "PtyRecorder.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

TPtyRecorder::TPtyRecorder(const std::string& DevicePath) {
  FDevice = ::open(DevicePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (FDevice < 0) throw std::runtime_error("cannot open " + DevicePath);
  termios Line{};
  ::tcgetattr(FDevice, &Line);
  ::cfmakeraw(&Line);
  ::tcsetattr(FDevice, TCSANOW, &Line);
  if (::pipe2(FStop, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
  FThread = std::thread([this] { Copy(); });
}

TPtyRecorder::~TPtyRecorder() {
  // After an earlier Stop the thread is no longer joinable, and joining it again would throw.
  if (FThread.joinable()) Stop();
  for (const int Descriptor : {FDevice, FStop[0], FStop[1]}) ::close(Descriptor);
}

std::vector<TCaptureChunk> TPtyRecorder::Stop() {
  const char Byte = 0;
  if (::write(FStop[1], &Byte, 1) != 1) throw std::runtime_error("cannot stop the recorder");
  FThread.join();
  return std::move(FChunks);
}

bool TPtyRecorder::Pass(int From, int To, TChunkDirection Direction) {
  uint8_t Buffer[4096];
  const ssize_t Count = ::read(From, Buffer, sizeof Buffer);
  if (Count <= 0) return false;
  FChunks.push_back({Direction,
                     std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now()),
                     std::vector<uint8_t>(Buffer, Buffer + Count)});
  // A write may take only part of the buffer, so the rest is offered again; an interrupted write
  // is retried, and another error drops what remains.
  for (ssize_t Done = 0; Done < Count;) {
    const ssize_t Written = ::write(To, Buffer + Done, static_cast<size_t>(Count - Done));
    if (Written < 0 && errno != EINTR) return true;
    if (Written > 0) Done += Written;
  }
  return true;
}

void TPtyRecorder::Copy() {
  for (bool Stopping = false;;) {
    pollfd Ends[] = {{FHost.Master(), POLLIN, 0}, {FDevice, POLLIN, 0}, {FStop[0], POLLIN, 0}};
    // Once asked to stop, only what is already there is passed on.
    if (::poll(Ends, std::size(Ends), Stopping ? 0 : -1) < 0) continue;
    bool Passed = false;
    if (Ends[0].revents & POLLIN) Passed |= Pass(FHost.Master(), FDevice, TChunkDirection::HostToDevice);
    if (Ends[1].revents & POLLIN) Passed |= Pass(FDevice, FHost.Master(), TChunkDirection::DeviceToHost);
    // Ends only after a round without waiting that passed nothing, so bytes queued before the stop
    // still get through.
    if (Stopping && !Passed) return;
    Stopping = Stopping || (Ends[2].revents & POLLIN) != 0;
  }
}
