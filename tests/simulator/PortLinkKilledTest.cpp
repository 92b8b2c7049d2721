// A simulator killed outright at any step of publishing its port: the port
// is then refused as stale or is not mapped at all, never leads to the
// terminal its number went to since, and the next simulator for the number
// takes it over and leaves nothing behind.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "ComPortLock.h"
#include "ComPortMap.h"
#include "EndedProcess.h"
#include "FileFacts.h"
#include "PortLink.h"
#include "PseudoTerminal.h"
#include "TemporaryConfigHome.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned kPort = 7;

// What the entry holds before the publisher that is killed starts.
enum class TBefore {
  Nothing,
  KilledSimulatorsLink,  // a link and a lock file left by an earlier simulator, killed as well
};

struct TKillCase {
  const char* Name;
  TBefore Before;
  TPublishStep KilledAfter;
};

// Printed by its name: the row's padding bytes hold nothing to show.
void PrintTo(const TKillCase& Case, std::ostream* Out) { *Out << Case.Name; }

class PublisherKilled : public testing::TestWithParam<TKillCase> {
 protected:
  // Runs a publisher of Device in a child and kills it right after Step.
  void PublishAndKillAfter(const std::string& Device, TPublishStep Step) {
    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
      try {
        TPortLink Link(Entry, Device, [Step](TPublishStep Done) {
          if (Done == Step) ::raise(SIGKILL);
        });
      } catch (...) {
      }
      ::_exit(0);
    }
    int Status = 0;
    ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
    ASSERT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL) << "the publisher never reached the step";
  }

  TTemporaryConfigHome Home;
  std::string Entry = ComPortMapEntry(Home.PortsDirectory(), kPort);
  // The terminals the killed publishers had; their numbers now belong to
  // other programs, which these stand for.
  TPseudoTerminal EarlierTerminal;
  TPseudoTerminal KilledTerminal;
  TPseudoTerminal NextTerminal;
};

TEST_P(PublisherKilled, LeavesTheLinkStaleAndTheNextPublisherTakesItOver) {
  const TKillCase& Case = GetParam();
  if (Case.Before == TBefore::KilledSimulatorsLink) {
    std::ofstream(ComPortLockPath(Entry)) << PidOfAnEndedProcess() << " " << EarlierTerminal.SlavePath() << "\n";
    fs::create_symlink(EarlierTerminal.SlavePath(), Entry);
  }
  PublishAndKillAfter(KilledTerminal.SlavePath(), Case.KilledAfter);

  const TComPortRoute Left = ResolveComPort(kPort);
  if (fs::exists(fs::symlink_status(Entry))) {
    EXPECT_NE(Left.Refusal.find(Entry + " is a stale link of a virtual dispenser"), std::string::npos)
        << "followed to " << LinkTarget(Entry).value_or("?") << "; refusal: " << Left.Refusal;
  } else {
    EXPECT_FALSE(Left.FromMap);
  }

  {
    TPortLink Next(Entry, NextTerminal.SlavePath());
    const TComPortRoute Taken = ResolveComPort(kPort);
    EXPECT_EQ(Taken.Refusal, "");
    EXPECT_EQ(LinkTarget(Entry), NextTerminal.SlavePath());
  }
  EXPECT_TRUE(fs::is_empty(Home.PortsDirectory())) << "no link, lock file or link made aside is left";
}

const TKillCase kKillCases[] = {
    {"FreshLockTaken", TBefore::Nothing, TPublishStep::LockTaken},
    {"FreshLinkPlaced", TBefore::Nothing, TPublishStep::LinkPlaced},
    {"FreshRecorded", TBefore::Nothing, TPublishStep::Recorded},
    {"OverStaleLockTaken", TBefore::KilledSimulatorsLink, TPublishStep::LockTaken},
    {"OverStaleAsideMade", TBefore::KilledSimulatorsLink, TPublishStep::AsideMade},
    {"OverStaleLinkPlaced", TBefore::KilledSimulatorsLink, TPublishStep::LinkPlaced},
    {"OverStaleRecorded", TBefore::KilledSimulatorsLink, TPublishStep::Recorded},
};

INSTANTIATE_TEST_SUITE_P(Steps, PublisherKilled, testing::ValuesIn(kKillCases),
                         [](const testing::TestParamInfo<TKillCase>& Info) { return Info.param.Name; });

}  // namespace
