#include "PtyDispenserHost.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>

#include <cerrno>
#include <system_error>

namespace {

[[noreturn]] void ThrowErrno(const char* What) { throw std::system_error(errno, std::generic_category(), What); }

// Makes the master side and returns it with the slave's name.
TFileDescriptor OpenMaster(std::string& SlavePath) {
  TFileDescriptor Master(::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!Master.IsOpen()) ThrowErrno("posix_openpt");
  if (::grantpt(Master.Get()) != 0) ThrowErrno("grantpt");
  if (::unlockpt(Master.Get()) != 0) ThrowErrno("unlockpt");
  char Name[128];
  if (::ptsname_r(Master.Get(), Name, sizeof Name) != 0) ThrowErrno("ptsname_r");
  SlavePath = Name;
  return Master;
}

// Raw at 9600 baud, so that no byte is echoed, translated or held back
// before the host side sets the line up itself.
TFileDescriptor OpenRawSlave(const std::string& SlavePath) {
  TFileDescriptor Slave(::open(SlavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!Slave.IsOpen()) ThrowErrno("open pseudo-terminal slave");
  termios Settings{};
  if (::tcgetattr(Slave.Get(), &Settings) != 0) ThrowErrno("tcgetattr");
  ::cfmakeraw(&Settings);
  ::cfsetspeed(&Settings, B9600);
  if (::tcsetattr(Slave.Get(), TCSANOW, &Settings) != 0) ThrowErrno("tcsetattr");
  return Slave;
}

timespec ToTimespec(std::chrono::nanoseconds Wait) {
  if (Wait.count() < 0) Wait = {};
  return {static_cast<time_t>(Wait.count() / 1'000'000'000), static_cast<long>(Wait.count() % 1'000'000'000)};
}

}  // namespace

TPtyDispenserHost::TPtyDispenserHost(const TVirtualDispenserConfig& Config, TTraceSink Trace)
    : FTrace(std::move(Trace)), FStart(std::chrono::steady_clock::now()), FDevice(Config) {
  FMaster = OpenMaster(FSlavePath);
  FSlaveHold = OpenRawSlave(FSlavePath);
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
  FIdle.notify_all();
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
  return FIdle.wait_for(Lock, Timeout, [this] { return FStopping || IdleLocked(); }) && !FStopping;
}

std::vector<TWireEvent> TPtyDispenserHost::Wire() const {
  std::lock_guard Lock(FMutex);
  return FWire;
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
    timespec Wait{};
    const timespec* Timeout = nullptr;  // nothing due: wait for the host or a wake-up
    {
      std::lock_guard Lock(FMutex);
      if (FStopping) return;
      if (!Blocked && !FPending.empty()) {
        const TPending& Next = FPending.front();
        Wait = ToTimespec(Next.Burst.ByteTime(Next.Next) - Now());
        Timeout = &Wait;
      }
    }
    pollfd Polls[2] = {{FMaster.Get(), static_cast<short>(POLLIN | (Blocked ? POLLOUT : 0)), 0},
                       {FWake.Get(), POLLIN, 0}};
    if (::ppoll(Polls, 2, Timeout, nullptr) < 0 && errno != EINTR) return;
    if (Polls[1].revents & POLLIN) {
      uint64_t Count = 0;
      [[maybe_unused]] ssize_t Read = ::read(FWake.Get(), &Count, sizeof Count);
    }
    if (Polls[0].revents & POLLIN) ReadHost();
    Blocked = !WriteDue();
    std::lock_guard Lock(FMutex);
    if (IdleLocked()) FIdle.notify_all();
  }
}

void TPtyDispenserHost::ReadHost() {
  uint8_t Buffer[4096];
  for (;;) {
    const ssize_t Count = ::read(FMaster.Get(), Buffer, sizeof Buffer);
    if (Count <= 0) return;  // drained (EAGAIN); the held slave rules out a hang-up
    std::lock_guard Lock(FMutex);
    const TWireTime At = Now();
    Record({At, TDirection::HostToDevice, {Buffer, Buffer + Count}});
    Schedule(FDevice.Receive(std::span(Buffer, static_cast<size_t>(Count)), At));
  }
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
      FPending.pop_front();  // the pseudo-terminal refuses it: the burst is lost
      continue;
    }
    if (Pending.Next == 0) Pending.Began = At;
    Pending.Next += static_cast<size_t>(Written);
    if (Pending.Next < Due) return false;
    if (Pending.Next < Bytes.size()) return true;
    Record({Pending.Began, TDirection::DeviceToHost, Bytes});
    FPending.pop_front();
  }
  return true;
}

void TPtyDispenserHost::Schedule(std::vector<TWireBurst> Bursts) {
  for (TWireBurst& Burst : Bursts) FPending.push_back({std::move(Burst)});
}

void TPtyDispenserHost::Record(TWireEvent Event) {
  if (FTrace) FTrace(TraceLine(Event));
  FWire.push_back(std::move(Event));
}
