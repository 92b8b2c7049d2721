// The texts the session, the port diagnosis and the journal add, in Russian
// for a Russian-speaking user, while the log lines of the same work stay
// byte for byte what they are in English.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "JournalEntries.h"
#include "Language.h"
#include "LineDispenser.h"
#include "LogLine.h"
#include "PortNotes.h"
#include "PortSession.h"
#include "PseudoTerminal.h"
#include "SessionTexts.h"
#include "TemporaryConfigHome.h"
#include "Translate.h"

namespace {

constexpr unsigned kPort = 3;

// The language in use for one test, English again after it.
class TLanguageInUse {
 public:
  explicit TLanguageInUse(TLanguage Language) { UseLanguage(Language); }
  ~TLanguageInUse() { UseLanguage(TLanguage::English); }
  TLanguageInUse(const TLanguageInUse&) = delete;
  TLanguageInUse& operator=(const TLanguageInUse&) = delete;
};

// Port kPort leads to a pseudo-terminal, so the notes have a route to tell;
// the driver works the virtual dispenser all the same.
struct TWorld {
  TTemporaryConfigHome ConfigHome;
  TPseudoTerminal Pty;
  std::string Link = ConfigHome.MapPort(kPort, Pty.SlavePath());
  TJournal Journal{ConfigHome.Root() + "/journal", "kesmar-console"};
  TLineDispenser Device;
  TVirtualLine Line{&Device};
  TDispenser Driver{Line, Line};
};

// A journal that refuses its folder says why once; the reason it gave.
std::string StopReason(const std::filesystem::path& Folder) {
  std::string Why;
  const TJournal Journal(Folder, "kesmar-console", [&Why](const std::string& Reason) { Why = Reason; });
  return Why;
}

struct TRussianCase {
  const char* Name;
  std::string (*Say)(TWorld& World);
  // {1} stands for the world's temporary folder.
  const char* Russian;
};

void PrintTo(const TRussianCase& Case, std::ostream* Out) { *Out << Case.Name; }

const TRussianCase kRussian[] = {
    {"StepOfAReplyAttempt",
     [](TWorld&) {
       return StepText({TDriverStep::AwaitingReply, 2, 3, 44.2});
     },
     "ожидание ответа, попытка 2 из 3, осталось 45 с"},
    {"SetUpThatFailed",
     [](TWorld&) {
       TPortDiagnosis Diagnosis;
       Diagnosis.Device = "/dev/pts/3";
       return OpenFailureText(2, TOpenFailure::TStep::SetUp, Diagnosis);
     },
     "COM2 (/dev/pts/3) открылся, но его не удалось настроить как последовательную линию; шаг, на котором это "
     "случилось, указан в логе"},
    // The reason comes from the port diagnosis, its remedy's command as it is.
    {"PortLeadingToNoDevice",
     [](TWorld& World) {
       World.ConfigHome.MapPort(7, "/dev/kesmar-no-such-device");
       World.Line.FailNext(TLineOperation::Open);
       TPortSession Session(World.Driver, 7, nullptr, {});
       EXPECT_FALSE(Session.Open());
       return Session.WhyNotOpened();
     },
     "COM7 не ведёт ни к какому устройству: ссылка {1}/tovrin-kesmar/ports/com7 ведёт к "
     "/dev/kesmar-no-such-device, но такого файла нет; подключите устройство или направьте ссылку на нужное "
     "устройство"},
    {"NoteOfAnInit",
     [](TWorld& World) {
       TPortSession Session(World.Driver, kPort, &World.Journal, {});
       EXPECT_TRUE(Session.Open());
       return JournalEntries(World.Journal).back();
     },
     "# Init COM3: {1}/tovrin-kesmar/ports/com3 -> {2}, открыт"},
    {"NoteOfAPortThatHungUp",
     [](TWorld& World) {
       TPortSession Session(World.Driver, kPort, &World.Journal, {});
       EXPECT_TRUE(Session.Open());
       World.Line.HangUpAt(World.Line.Elapsed());
       Session.CloseGone(Session.WhyGone(true));
       return JournalEntries(World.Journal).back();
     },
     "# COM3: устройство пропало (порт сообщил об обрыве связи), порт закрыт"},
    {"JournalStoppedWithoutAFolder", [](TWorld&) { return StopReason("journal"); },
     "нет папки для журнала: её не задаёт ни XDG_STATE_HOME, ни HOME"},
    // The journal's reason goes on with the folder's, and with the command that mends it.
    {"JournalStoppedInAFolderOthersMayChange",
     [](TWorld& World) {
       const std::filesystem::path Shared = World.ConfigHome.Root() + "/shared";
       std::filesystem::create_directory(Shared);
       ::chmod(Shared.c_str(), 0777);
       return StopReason(Shared);
     },
     "папка журнала {1}/shared отклонена: папку {1}/shared могут изменять другие пользователи (права 777); оставьте "
     "её только себе командой: chmod go-w {1}/shared"},
};

class RussianText : public testing::TestWithParam<TRussianCase> {
 protected:
  TWorld World;
};

TEST_P(RussianText, IsShownToARussianSpeakingUser) {
  const TLanguageInUse Russian(TLanguage::Russian);
  EXPECT_EQ(GetParam().Say(World),
            FillPlaceholders(GetParam().Russian, {World.ConfigHome.Root(), World.Pty.SlavePath()}));
}

INSTANTIATE_TEST_SUITE_P(Session, RussianText, testing::ValuesIn(kRussian),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// What one piece of work leaves: the log lines shown, and the journal.
struct TTrace {
  std::vector<std::string> Shown;
  std::vector<std::string> Journal;
};

// An Init whose set-up fails, one that succeeds, and commands through a NAK,
// a damaged reply, a count refused, a silent device and a hang-up: every
// kind of log line, and notes around them.
TTrace Work(TLanguage Language) {
  const TLanguageInUse InUse(Language);
  TWorld World;
  TTrace Trace;
  TPortSession Session(World.Driver, kPort, &World.Journal, [&Trace](const TLogReport& Report) {
    Trace.Shown.push_back(LogLine(Report.Code, Report.Text));
  });
  World.Line.FailNext(TLineOperation::SetLineSettings);
  EXPECT_FALSE(Session.Open());
  EXPECT_TRUE(Session.Open());
  World.Driver.GetStatus();
  World.Device.Inject(TFault::NakFrames(1));
  World.Driver.TestUpper();
  World.Device.Inject(TFault::BadBlockChecks(1));
  World.Driver.DispenseUpper(2);
  World.Driver.DispenseUpperLower(0, 0);
  World.Device.Inject(TFault::SilentAfterAcks(3));
  World.Driver.GetStatus();
  World.Line.HangUpAt(World.Line.Elapsed());
  World.Driver.Purge();
  Session.CloseGone(Session.WhyGone(true));
  Trace.Journal = JournalEntries(World.Journal);
  return Trace;
}

bool IsNote(const std::string& Entry) { return Entry.starts_with("# "); }

TEST(RussianSession, LeavesTheLogLinesAsTheyAre) {
  const TTrace English = Work(TLanguage::English);
  const TTrace Russian = Work(TLanguage::Russian);
  EXPECT_EQ(Russian.Shown, English.Shown);
  std::vector<std::string> EnglishLines, RussianLines;
  std::copy_if(English.Journal.begin(), English.Journal.end(), std::back_inserter(EnglishLines),
               [](const std::string& Entry) { return !IsNote(Entry); });
  std::copy_if(Russian.Journal.begin(), Russian.Journal.end(), std::back_inserter(RussianLines),
               [](const std::string& Entry) { return !IsNote(Entry); });
  EXPECT_EQ(RussianLines, EnglishLines);
  EXPECT_EQ(EnglishLines, English.Shown) << "the journal keeps every line shown, and only those";
  // The notes among them are each in their language.
  ASSERT_FALSE(Russian.Journal.empty());
  EXPECT_EQ(English.Journal.back(), "# COM3: the device is gone (the port hung up), the port is closed");
  EXPECT_EQ(Russian.Journal.back(), "# COM3: устройство пропало (порт сообщил об обрыве связи), порт закрыт");
}

}  // namespace
