#include "Journal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <system_error>
#include <utility>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>

#include "PrivatePath.h"
#endif

#include "ControlsEscaped.h"
#include "JournalName.h"
#include "LineEnd.h"
#include "SystemFile.h"
#include "Translate.h"

namespace {

#ifdef _WIN32
std::tm LocalTime(std::time_t Seconds) {
  std::tm Parts{};
  ::localtime_s(&Parts, &Seconds);
  return Parts;
}
#else
std::tm LocalTime(std::time_t Seconds) {
  std::tm Parts{};
  ::localtime_r(&Seconds, &Parts);
  return Parts;
}
#endif

std::string Message(int Error) { return std::error_code(Error, std::generic_category()).message(); }

std::string CannotMake(const std::filesystem::path& Folder, int Error) {
  return Tr("cannot make a journal in {1}: {2}", {Folder.string(), Message(Error)});
}

std::string Format(const char* Pattern, const std::tm& Parts) {
  char Text[64];
  return std::string(Text, std::strftime(Text, sizeof Text, Pattern, &Parts));
}

// Every name JournalName.h has for one program, port and second is taken.
std::string AllNamesTaken(const std::filesystem::path& Folder, const std::string& Program, unsigned Port,
                          const std::tm& Made) {
  return Tr("cannot make a journal in {1}: {2}",
            {Folder.string(),
             Tr("{1} journals of {2} on COM{3} were already made in the second {4}; start again "
                "a second later",
                {std::to_string(kMaxJournalTries), Program, std::to_string(Port), Format("%Y-%m-%d %H:%M:%S", Made)})});
}

// Missing folders are made for this user only, as the desktop's state
// folders are meant to be.
void MakeFolders(const std::filesystem::path& Folder) {
  if (Folder.empty() || std::filesystem::is_directory(Folder)) return;
  MakeFolders(Folder.parent_path());
  if (std::filesystem::create_directory(Folder))
    std::filesystem::permissions(Folder, std::filesystem::perms::owner_all);
}

// Why the journal must not go into Folder: another user could swap or remove
// the journal, or put a file of theirs in its place, through Folder or a
// folder or link on its way. Empty when no one else could.
std::string RefusalOf([[maybe_unused]] const std::filesystem::path& Folder) {
#ifndef _WIN32
  if (const TPathDoubt Doubt = WalkPrivatePath(Folder.string()).Doubt)
    return Tr("the journal folder {1} is refused: {2}", {Folder.string(), Doubt.Clause});
#endif
  return {};
}

std::filesystem::path EnvironmentFolder(const char* Name) {
  const char* Value = std::getenv(Name);
  if (Value == nullptr) return {};
  std::filesystem::path Folder(Value);
  return Folder.is_absolute() ? Folder : std::filesystem::path();
}

}  // namespace

TJournal::TJournal(std::filesystem::path Folder, std::string Program, TStopHandler OnStopped, TWallClock Now)
    : FFolder(std::move(Folder)), FProgram(std::move(Program)), FOnStopped(std::move(OnStopped)), FNow(std::move(Now)) {
  std::unique_lock Lock(FLock);
  // A relative folder would put the journal wherever the program was started.
  if (!FFolder.is_absolute()) {
    Stop(Lock, Tr("no folder for the journal: neither XDG_STATE_HOME nor HOME names one"));
    return;
  }
  // Judged before anything is made or written in it.
  if (const std::string Refusal = RefusalOf(FFolder); !Refusal.empty()) {
    Stop(Lock, Refusal);
    return;
  }
  try {
    MakeFolders(FFolder);
  } catch (const std::filesystem::filesystem_error& Error) {
    Stop(Lock, Tr("cannot make the journal folder {1}: {2}", {FFolder.string(), Error.code().message()}));
    return;
  }
#ifndef _WIN32
  // The files come with the first port; a folder they cannot go into is
  // told now, as the program starts.
  if (::access(FFolder.c_str(), W_OK | X_OK) != 0) Stop(Lock, CannotMake(FFolder, errno));
#endif
}

void TJournal::UsePort(unsigned Port) {
  std::unique_lock Lock(FLock);
  if (FStopped || (FFile >= 0 && Port == FPort)) return;
  std::filesystem::path Path;
  const std::tm Made = LocalTime(std::chrono::system_clock::to_time_t(FNow()));
  const int File = MakeFile(Port, Made, Path);
  if (File < 0) {
    // Each try found its name taken.
    Stop(Lock, errno == EEXIST ? AllNamesTaken(FFolder, FProgram, Port, Made) : CannotMake(FFolder, errno));
    return;
  }
  const std::filesystem::path Before = FPath;
  if (FFile >= 0) {
    if (!Put(Lock, Entry(" # ", Tr("the journal goes on in {1}", {Path.filename().string()})))) {
      CloseFile(File);
      std::error_code Ignored;
      std::filesystem::remove(Path, Ignored);
      return;
    }
    CloseFile(FFile);
  }
  FFile = File;
  FPath = Path;
  FPort = Port;
  FSize = 0;
  // Said where the lines left out would have stood, so in every file.
  if (FLeftOut > 0) {
    FOpening += Entry(" # ", Tr("{1} lines that came before the journal had a file are left out",
                                {std::to_string(std::exchange(FLeftOut, 0))}));
  }
  if (!FOpening.empty() && !Put(Lock, FOpening)) return;
  if (!Before.empty()) Put(Lock, Entry(" # ", Tr("the journal goes on from {1}", {Before.filename().string()})));
}

int TJournal::MakeFile(unsigned Port, const std::tm& Made, std::filesystem::path& Path) {
  for (int Try = 1; Try <= kMaxJournalTries; ++Try) {
    Path = FFolder / JournalFileName(FProgram, Port, Made, Try);
    const int File = OpenNewFile(Path, true);
    if (File >= 0 || errno != EEXIST) return File;
  }
  return -1;
}

TJournal::~TJournal() {
  if (FFile >= 0) CloseFile(FFile);
}

std::filesystem::path TJournal::DefaultFolder() {
  const std::filesystem::path Journal = std::filesystem::path("tovrin-kesmar") / "journal";
#ifdef _WIN32
  return EnvironmentFolder("LOCALAPPDATA") / Journal;
#else
  const std::filesystem::path State = EnvironmentFolder("XDG_STATE_HOME");
  if (!State.empty()) return State / Journal;
  std::filesystem::path Home = EnvironmentFolder("HOME");
  // Without HOME, the home the user database gives.
  if (const passwd* User = Home.empty() ? ::getpwuid(::getuid()) : nullptr; User && User->pw_dir) Home = User->pw_dir;
  if (!Home.is_absolute()) return {};
  return Home / ".local" / "state" / Journal;
#endif
}

void TJournal::Write(const std::string& Line) { Append(" ", Line); }

// A note carries outside text (a link's target, the system's reason): a
// line break in a file name must not start a line that reads like one of
// the log's.
void TJournal::Note(const std::string& Text) { Append(" # ", ControlsEscaped(Text)); }

bool TJournal::Writing() const {
  std::lock_guard Lock(FLock);
  return !FStopped;
}

void TJournal::Append(const char* Marker, const std::string& Text) {
  std::unique_lock Lock(FLock);
  if (FStopped) return;
  // Stamped under the lock, so the times rise with the lines' order.
  std::string Line = Entry(Marker, Text);
  if (FFile >= 0)
    Put(Lock, Line);
  else if (FLeftOut == 0 && FOpening.size() + Line.size() <= kMaxHeldBytes)
    FOpening += Line;
  else
    ++FLeftOut;
}

bool TJournal::Put(std::unique_lock<std::mutex>& Lock, const std::string& Line) {
  if (size_t Done = 0; !WriteAll(FFile, Line.data(), Line.size(), Done)) {
    const int Error = errno;
    // A line cut short could show a wrong figure ("Withdraw:1" of 12):
    // the journal keeps whole lines only.
    if (Done > 0) CutTo(FFile, FSize);
    Stop(Lock, Tr("cannot write {1}: {2}", {FPath.string(), Message(Error)}));
    return false;
  }
  FSize += static_cast<long long>(Line.size());
  return true;
}

std::string TJournal::Entry(const char* Marker, const std::string& Text) { return Stamp() + Marker + Text + kLineEnd; }

void TJournal::Stop(std::unique_lock<std::mutex>& Lock, const std::string& Why) {
  if (FFile >= 0) CloseFile(FFile);
  FFile = -1;
  FStopped = true;
  FOpening.clear();
  // Told outside the lock: the handler may well look at the journal.
  Lock.unlock();
  if (FOnStopped) FOnStopped(Why);
}

std::string TJournal::Stamp() {
  const std::chrono::system_clock::time_point Time = FNow();
  const auto Seconds = std::chrono::floor<std::chrono::seconds>(Time);
  const std::time_t Second = std::chrono::system_clock::to_time_t(Seconds);
  // The date and time of day change once a second; lines come far faster.
  if (Second != FStampSecond || FStampText.empty()) {
    FStampText = Format("%Y-%m-%d %H:%M:%S", LocalTime(Second));
    FStampSecond = Second;
  }
  char Fraction[8];
  std::snprintf(Fraction, sizeof Fraction, ".%03d",
                static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Time - Seconds).count()));
  return FStampText + Fraction;
}
