// Why a real port did not open is told from the failed open itself: the port
// is not opened again to find out, so a port freed in the meantime is still
// told as the port in use that it was.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "PortSession.h"
#include "PseudoTerminal.h"
#include "SerialDevice.h"
#include "TemporaryConfigHome.h"

namespace {

constexpr unsigned kPort = 6;

// Counts the opens of one device that succeed, by anyone, as the system
// sees them. Closes are watched too: the system merges an event into the
// same one before it, and a close between two opens keeps them apart.
class TOpenCounter {
 public:
  explicit TOpenCounter(const std::string& Path) : FQueue(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (FQueue < 0 || ::inotify_add_watch(FQueue, Path.c_str(), IN_OPEN | IN_CLOSE) < 0)
      throw std::runtime_error("no inotify");
  }
  ~TOpenCounter() { ::close(FQueue); }
  TOpenCounter(const TOpenCounter&) = delete;
  TOpenCounter& operator=(const TOpenCounter&) = delete;

  // The opens since the last call.
  int Take() {
    int Opens = 0;
    alignas(inotify_event) char Events[4096];
    for (ssize_t Length; (Length = ::read(FQueue, Events, sizeof Events)) > 0;)
      for (ssize_t At = 0; At < Length;) {
        const auto* Event = reinterpret_cast<const inotify_event*>(Events + At);
        if ((Event->mask & IN_OPEN) != 0) ++Opens;
        At += static_cast<ssize_t>(sizeof(inotify_event) + Event->len);
      }
    return Opens;
  }

 private:
  int FQueue;
};

TEST(OpenFailureKept, PortFreedRightAfterTheFailedOpenIsToldAsInUse) {
  TTemporaryConfigHome ConfigHome;
  TPseudoTerminal Pty;
  ConfigHome.MapPort(kPort, Pty.SlavePath());
  Pty.CloseSlave();  // the fixture's own descriptor would be named as a holder
  std::optional<TSerialDevice> Holder(TSerialDevice::Open(Pty.SlavePath()));
  ASSERT_TRUE(Holder->IsOpen());
  TOpenCounter Opens(Pty.SlavePath());
  TJournal Journal(ConfigHome.Root() + "/journal", "kesmar-console");
  // The holder lets go as soon as the driver has reported its failure: a
  // second open after that would find the port free.
  TPortSession Session(kPort, &Journal, [&Holder](const TLogReport& Report) {
    if (Report.Code == 100) Holder.reset();
  });

  EXPECT_FALSE(Session.Open());
  ASSERT_FALSE(Holder.has_value()) << "the driver reported no failure";
  // The holder's lock file turned the driver away before it opened the
  // device, whoever runs this; any open now would be one to find out why.
  EXPECT_EQ(Opens.Take(), 0) << "the port was opened again to find out why";
  const std::string Why = Session.WhyNotOpened();
  EXPECT_TRUE(Why.starts_with(Pty.SlavePath() + " is in use by another program") ||
              Why.starts_with(Pty.SlavePath() + " is taken for exclusive use"))
      << Why;

  // Free now, it opens, and the counter sees that open.
  EXPECT_TRUE(Session.Open());
  EXPECT_EQ(Opens.Take(), 1);
  EXPECT_EQ(Session.WhyNotOpened(), "");
}

}  // namespace
