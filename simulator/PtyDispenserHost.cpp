#include "PtyDispenserHost.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>

#include "PseudoTerminalEnds.h"

namespace {

// The host's bytes are read at most this far ahead of the time the line
// could have carried them in; a host that writes faster than the line waits
// in the pseudo-terminal, as it would at its own serial port.
constexpr TWireTime kReadAhead = std::chrono::milliseconds(50);
// How soon to look again when the line is that far behind.
constexpr std::chrono::milliseconds kCatchUp{10};

timespec ToTimespec(std::chrono::nanoseconds Wait) {
  if (Wait.count() < 0) Wait = {};
  return {static_cast<time_t>(Wait.count() / 1'000'000'000), static_cast<long>(Wait.count() % 1'000'000'000)};
}

}  // namespace

TPtyDispenserHost::TPtyDispenserHost(const TVirtualDispenserConfig& Config, TTraceSink Trace)
    : FTrace(std::move(Trace)), FStart(std::chrono::steady_clock::now()), FDevice(Config) {
  FMaster = OpenMaster(FSlavePath);
  FSlaveHold = OpenRawSlave(FSlavePath);
  FHosts.emplace(FSlavePath, FSlaveHold.Get());
  FWake = TFileDescriptor(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (!FWake.IsOpen()) ThrowErrno("eventfd");
  FThread = std::thread([this] { Run(); });
}

TPtyDispenserHost::~TPtyDispenserHost() { Stop(); }

void TPtyDispenserHost::Stop() {
  {
    std::lock_guard Lock(FMutex);
    FStopping = true;
  }
  FChanged.notify_all();
  if (!FThread.joinable()) return;
  Wake();
  FThread.join();
  FMaster.Close();
  FSlaveHold.Close();
  FWake.Close();
}

void TPtyDispenserHost::Inject(const TFault& Fault) {
  std::lock_guard Lock(FMutex);
  FDevice.Inject(Fault);
}

void TPtyDispenserHost::SendUnprompted(std::vector<uint8_t> Bytes) {
  {
    std::lock_guard Lock(FMutex);
    Schedule({FDevice.SendUnprompted(std::move(Bytes), Now())});
  }
  Wake();
}

void TPtyDispenserHost::WithDevice(const std::function<void(TVirtualDispenser&)>& Action) {
  std::lock_guard Lock(FMutex);
  Action(FDevice);
}

bool TPtyDispenserHost::WaitUntilIdle(std::chrono::milliseconds Timeout) {
  std::unique_lock Lock(FMutex);
  return FChanged.wait_for(Lock, Timeout, [this] { return FStopping || IdleLocked(); }) && !FStopping;
}

std::vector<TWireEvent> TPtyDispenserHost::Wire(uint64_t Since) const {
  std::lock_guard Lock(FMutex);
  return FWire.Since(Since);
}

uint64_t TPtyDispenserHost::WireMark() const {
  std::lock_guard Lock(FMutex);
  return FWire.Mark();
}

bool TPtyDispenserHost::WaitUntilHostsGone(uint64_t Sessions, std::chrono::milliseconds Timeout) {
  std::unique_lock Lock(FMutex);
  return FChanged.wait_for(Lock, Timeout, [&] { return FStopping || (FHostsOpened >= Sessions && FHostsOpen == 0); }) &&
         !FStopping;
}

termios TPtyDispenserHost::SlaveSettings() const {
  termios Settings{};
  ::tcgetattr(FSlaveHold.Get(), &Settings);
  return Settings;
}

TWireTime TPtyDispenserHost::Now() const {
  return std::chrono::duration_cast<TWireTime>(std::chrono::steady_clock::now() - FStart);
}

void TPtyDispenserHost::Wake() {
  const uint64_t One = 1;
  [[maybe_unused]] ssize_t Written = ::write(FWake.Get(), &One, sizeof One);
}

void TPtyDispenserHost::Run() {
  bool Blocked = false;  // the pseudo-terminal took no more bytes: wait until it can
  for (;;) {
    std::optional<std::chrono::nanoseconds> Wait;  // none: wait for the host or a wake-up
    size_t Room = 0;
    {
      std::lock_guard Lock(FMutex);
      if (FStopping) return;
      const TWireTime At = Now();
      if (!Blocked && !FPending.empty()) {
        const TPending& Next = FPending.front();
        Wait = Next.Burst.ByteTime(Next.Next) - At;
      }
      Room = FDevice.ReceiveRoom(At, kReadAhead);
      if (Room == 0) Wait = std::min<std::chrono::nanoseconds>(Wait.value_or(kCatchUp), kCatchUp);
    }
    const timespec Timeout = ToTimespec(Wait.value_or(std::chrono::nanoseconds(0)));
    pollfd Polls[3] = {{FMaster.Get(), static_cast<short>((Room > 0 ? POLLIN : 0) | (Blocked ? POLLOUT : 0)), 0},
                       {FWake.Get(), POLLIN, 0},
                       {FHosts->Descriptor(), POLLIN, 0}};
    if (::ppoll(Polls, 3, Wait ? &Timeout : nullptr, nullptr) < 0 && errno != EINTR) return;
    if (Polls[2].revents & POLLIN) TakeHostSessions();
    if (Polls[1].revents & POLLIN) {
      uint64_t Count = 0;
      [[maybe_unused]] ssize_t Read = ::read(FWake.Get(), &Count, sizeof Count);
    }
    if (Polls[0].revents & POLLIN) ReadHost(Room);
    // A host that does not read keeps the pseudo-terminal full: try again
    // only once it has room.
    if (!Blocked || (Polls[0].revents & POLLOUT)) Blocked = !WriteDue();
    PassOnTrace();
    std::lock_guard Lock(FMutex);
    if (IdleLocked()) FChanged.notify_all();
  }
}

void TPtyDispenserHost::TakeHostSessions() {
  const bool AllGone = FHosts->Update();
  // What the last host wrote just before it went was on the line, as a real
  // port's close sends what waits in its output (the ACK of a last reply,
  // most often): the device takes what the line carries by shortly after
  // now before the line goes quiet; a flood's backlog is dropped below.
  if (AllGone) {
    size_t Room = 0;
    {
      std::lock_guard Lock(FMutex);
      Room = FDevice.ReceiveRoom(Now(), kReadAhead);
    }
    if (Room > 0) ReadHost(Room);
  }
  std::lock_guard Lock(FMutex);
  // Only while no host has the port: a host that opened it before these
  // events were taken (a program that closes and opens again at once, as
  // Wine does) has already written its frame, which must not be lost.
  if (AllGone && FHosts->Open() == 0) {
    // With no one at the other end of the line, what the last host sent that
    // the device has not yet taken, what the device still had to send, and
    // what the host left unread go nowhere: the next host finds a quiet line.
    ::tcflush(FMaster.Get(), TCIFLUSH);
    FDevice.HostGone(Now());
    while (!FPending.empty()) PopPending();
    ::tcflush(FSlaveHold.Get(), TCIFLUSH);
  }
  FHostsOpen = FHosts->Open();
  FHostsOpened = FHosts->Opened();
  FChanged.notify_all();
}

void TPtyDispenserHost::ReadHost(size_t Room) {
  // One chunk at a time: a host that never stops writing must not keep the
  // device from answering, nor pile up what it sent.
  uint8_t Buffer[4096];
  const ssize_t Count = ::read(FMaster.Get(), Buffer, std::min(Room, sizeof Buffer));
  if (Count <= 0) return;  // drained (EAGAIN); the held slave rules out a hang-up
  std::lock_guard Lock(FMutex);
  const TWireTime At = Now();
  Record({At, TDirection::HostToDevice, {Buffer, Buffer + Count}});
  Schedule(FDevice.Receive(std::span(Buffer, static_cast<size_t>(Count)), At));
}

bool TPtyDispenserHost::WriteDue() {
  std::lock_guard Lock(FMutex);
  while (!FPending.empty()) {
    TPending& Pending = FPending.front();
    const std::vector<uint8_t>& Bytes = Pending.Burst.Bytes;
    const TWireTime At = Now();
    size_t Due = Pending.Next;
    while (Due < Bytes.size() && Pending.Burst.ByteTime(Due) <= At) ++Due;
    if (Due == Pending.Next) return true;
    const ssize_t Written = ::write(FMaster.Get(), Bytes.data() + Pending.Next, Due - Pending.Next);
    if (Written < 0 && errno == EAGAIN) return false;
    if (Written <= 0) {
      PopPending();  // the pseudo-terminal refuses it: the burst is lost
      continue;
    }
    if (Pending.Next == 0) Pending.Began = At;
    Pending.Next += static_cast<size_t>(Written);
    if (Pending.Next < Due) return false;
    if (Pending.Next < Bytes.size()) return true;
    Record({Pending.Began, TDirection::DeviceToHost, Bytes});
    PopPending();
  }
  return true;
}

void TPtyDispenserHost::Schedule(std::vector<TWireBurst> Bursts) {
  for (TWireBurst& Burst : Bursts) {
    if (FPending.size() == kMaxPendingBursts || FPendingBytes + Burst.Bytes.size() > kMaxPendingBytes) continue;
    FPendingBytes += Burst.Bytes.size();
    FPending.push_back({std::move(Burst)});
  }
}

void TPtyDispenserHost::PopPending() {
  FPendingBytes -= FPending.front().Burst.Bytes.size();
  FPending.pop_front();
}

void TPtyDispenserHost::Record(TWireEvent Event) {
  if (FTrace) FUntraced.push_back(Event);
  FWire.Add(std::move(Event));
}

void TPtyDispenserHost::PassOnTrace() {
  if (!FTrace) return;
  std::vector<TWireEvent> Events;
  {
    std::lock_guard Lock(FMutex);
    Events.swap(FUntraced);
  }
  for (const TWireEvent& Event : Events) FTrace(TraceLine(Event));
}
