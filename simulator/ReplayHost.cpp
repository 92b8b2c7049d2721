/*
 * Serves a replay device on a pseudo-terminal from one thread. Run sleeps until the host sends
 * bytes, an answer falls due or the destructor wakes it; TakeHostBytes then feeds the device and
 * files its answers in FDue by time, and WriteDue sends those whose time has come. Times count
 * from FStart.
 */
#include "ReplayHost.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <optional>

#include "PseudoTerminalEnds.h"

TReplayHost::TReplayHost(TReplayDevice Device, TNoteSink Notes, std::function<void()> Stopped)
    : FDevice(std::move(Device)), FNotes(std::move(Notes)), FStopped(std::move(Stopped)) {
  FMaster = OpenMaster(FSlavePath);
  // Our own hold on the slave side keeps the master from reporting a hang-up whenever the host
  // closes the port.
  FSlaveHold = OpenRawSlave(FSlavePath);
  FWake = TFileDescriptor(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (!FWake.IsOpen()) ThrowErrno("eventfd");
  // Started last, since Run uses the descriptors opened above; a throw before this leaves no
  // thread to join.
  FThread = std::thread([this] { Run(); });
}

TReplayHost::~TReplayHost() {
  // An eventfd takes exactly eight bytes. Nothing reads them back, so FWake stays readable until
  // Run returns; answers still in FDue are not sent.
  const uint64_t One = 1;
  [[maybe_unused]] const ssize_t Sent = ::write(FWake.Get(), &One, sizeof One);
  FThread.join();
}

TWireTime TReplayHost::Now() const {
  return std::chrono::duration_cast<TWireTime>(std::chrono::steady_clock::now() - FStart);
}

void TReplayHost::Run() {
  for (;;) {
    pollfd Ends[] = {{FMaster.Get(), POLLIN, 0}, {FWake.Get(), POLLIN, 0}};
    std::optional<timespec> Wait;
    if (!FDue.empty()) {
      // An answer already late would give a negative wait, which ppoll rejects.
      const auto Left = std::max(FDue.begin()->first - Now(), TWireTime(0));
      // 1,250,000 microseconds become 1 s and 250,000,000 ns.
      Wait =
          timespec{static_cast<time_t>(Left.count() / 1'000'000), static_cast<long>(Left.count() % 1'000'000) * 1000};
    }
    if (::ppoll(Ends, std::size(Ends), Wait ? &*Wait : nullptr, nullptr) < 0 && errno != EINTR) return;
    if (Ends[1].revents != 0) return;
    if ((Ends[0].revents & POLLIN) != 0) TakeHostBytes();
    WriteDue();
  }
}

void TReplayHost::TakeHostBytes() {
  uint8_t Buffer[4096];
  const ssize_t Count = ::read(FMaster.Get(), Buffer, sizeof Buffer);
  if (Count <= 0) return;
  // Compared after Receive, so that only the call in which the device stops reports it.
  const bool WasStopped = FDevice.Stopped();
  for (TWireBurst& Burst : FDevice.Receive(std::span(Buffer, static_cast<size_t>(Count)), Now()))
    FDue.emplace(Burst.At, std::move(Burst.Bytes));
  FDifferences = FDevice.Differences();
  for (const std::string& Note : FDevice.TakeNotes()) FNotes(Note);
  if (FDevice.Stopped() && !WasStopped) FStopped();
}

void TReplayHost::WriteDue() {
  while (!FDue.empty() && FDue.begin()->first <= Now()) {
    const std::vector<uint8_t>& Bytes = FDue.begin()->second;
    for (size_t Done = 0; Done < Bytes.size();) {
      // A write may take only part of a burst; Done marks where the next one goes on.
      const ssize_t Written = ::write(FMaster.Get(), Bytes.data() + Done, Bytes.size() - Done);
      if (Written > 0) {
        Done += static_cast<size_t>(Written);
      } else if (errno == EAGAIN) {
        // A host that does not read: wait for room, as a line would.
        pollfd Room{FMaster.Get(), POLLOUT, 0};
        ::poll(&Room, 1, 100);
      } else if (errno != EINTR) {
        break;
      }
    }
    FDue.erase(FDue.begin());
  }
}
