#pragma once
// The journal of one run: every line the log shows, and notes of what the log
// leaves out, each with the local date and time to the millisecond in front.
// A new file for each port the run works, named by the program, the port and
// the time the file was made (JournalName.h); an existing journal is never
// overwritten. Lines end as the system's text files do (LineEnd.h). A line is
// written and flushed to the system before Write returns, so a crash or
// kill -9 loses none that was shown. A journal that cannot be written stops
// for good and says so once: the run goes on without it, never slowed and
// never interrupted by it.
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

class TJournal {
 public:
  using TWallClock = std::function<std::chrono::system_clock::time_point()>;
  // Told once, with the reason in one sentence, when the journal stops.
  // Called on the thread whose write failed (or the constructing one).
  using TStopHandler = std::function<void(const std::string& Why)>;

  // Starts a journal in Folder (created, as the only user's, when missing);
  // a folder that is not absolute stops it at once, and so does one that
  // another user could change: a folder on its way (links followed) that is
  // another user's or that others may write without the sticky bit, or a
  // link on its way that is another user's (PrivatePath.h on Linux).
  // Program names the files ("kesmar-cli"); none is made before UsePort.
  TJournal(std::filesystem::path Folder, std::string Program, TStopHandler OnStopped = {},
           TWallClock Now = std::chrono::system_clock::now);
  ~TJournal();
  TJournal(const TJournal&) = delete;
  TJournal& operator=(const TJournal&) = delete;

  // $XDG_STATE_HOME/tovrin-kesmar/journal (~/.local/state/... when unset or
  // not absolute); on Windows %LOCALAPPDATA%\tovrin-kesmar\journal. Empty
  // when no home is known: such a journal stops at once.
  static std::filesystem::path DefaultFolder();

  // The run works Port from now on. The first call makes the file; a call
  // with another port ends that file with a note naming the next one and
  // goes on in a new file for Port, which says where it came from. What was
  // written before the first call (the program's version, say) is held
  // until then and opens every file of the run: its first kMaxHeldBytes, and
  // a note of how many lines of that time were left out.
  void UsePort(unsigned Port);

  // A run that writes and writes before its first port would otherwise keep
  // it all in memory, and copy it into every file.
  static constexpr size_t kMaxHeldBytes = 64 * 1024;

  // One line as the log shows it. Safe from any thread; lines keep the order
  // of the calls.
  void Write(const std::string& Line);
  // Something the log leaves out (version, the port Init resolved, why an
  // open failed); marked with "# " so it cannot be taken for a log line.
  void Note(const std::string& Text);

  // False once the journal has stopped (or never started).
  bool Writing() const;
  // The file in use; empty before UsePort and when none could be made.
  const std::filesystem::path& Path() const { return FPath; }
  const std::filesystem::path& Folder() const { return FFolder; }

 private:
  void Append(const char* Marker, const std::string& Text);
  // A new file for Port in the folder, named by the time Made; -1 and errno
  // when none can be made (EEXIST: every name of that second is taken).
  int MakeFile(unsigned Port, const std::tm& Made, std::filesystem::path& Path);
  // Writes Line whole to the file, or stops the journal and returns false
  // (the lock then released).
  bool Put(std::unique_lock<std::mutex>& Lock, const std::string& Line);
  void Stop(std::unique_lock<std::mutex>& Lock, const std::string& Why);
  // A whole line of the file: the stamp, Marker, Text and the line end.
  // Called under the lock.
  std::string Entry(const char* Marker, const std::string& Text);
  // Called under the lock.
  std::string Stamp();

  std::filesystem::path FFolder;
  std::string FProgram;
  std::filesystem::path FPath;
  unsigned FPort = 0;
  TStopHandler FOnStopped;
  TWallClock FNow;
  mutable std::mutex FLock;
  int FFile = -1;
  bool FStopped = false;
  std::string FOpening;          // entries written before the first file, opening every file
  long long FLeftOut = 0;        // lines of that time past kMaxHeldBytes
  long long FSize = 0;           // bytes of whole lines written
  std::time_t FStampSecond = 0;  // the second FStampText shows
  std::string FStampText;
};
