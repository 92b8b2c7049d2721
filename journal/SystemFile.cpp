/*
 * Puts one platform's descriptor calls, chosen at compile time, behind one set of functions.
 * WriteAll is common to both and loops over WriteSome.
 */
#include "SystemFile.h"

#include <fcntl.h>

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

#ifdef _WIN32
int OpenNewFile(const std::filesystem::path& Path, bool Appending) {
  // Binary mode keeps the runtime from writing each LF as CR LF; the bytes go out as given.
  return ::_wopen(Path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT | (Appending ? _O_APPEND : 0),
                  _S_IREAD | _S_IWRITE);
}
long WriteSome(int File, const char* Bytes, size_t Count) {
  return ::_write(File, Bytes, static_cast<unsigned>(Count));
}
bool SyncFile(int File) { return ::_commit(File) == 0; }
void CutTo(int File, long long Size) { ::_chsize_s(File, Size); }
void CloseFile(int File) { ::_close(File); }
#else
int OpenNewFile(const std::filesystem::path& Path, bool Appending) {
  return ::open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | (Appending ? O_APPEND : 0), 0666);
}
long WriteSome(int File, const char* Bytes, size_t Count) { return ::write(File, Bytes, Count); }
bool SyncFile(int File) { return ::fsync(File) == 0; }
void CutTo(int File, long long Size) { [[maybe_unused]] const int Cut = ::ftruncate(File, Size); }
void CloseFile(int File) { ::close(File); }
#endif

// Written is kept up to date on failure too: of 10 bytes, 6 taken and then an error leave it at 6.
bool WriteAll(int File, const char* Bytes, size_t Count, size_t& Written) {
  for (Written = 0; Written < Count;) {
    const long Wrote = WriteSome(File, Bytes + Written, Count - Written);
    if (Wrote < 0 && errno == EINTR) continue;
    if (Wrote <= 0) {
      if (Wrote == 0) errno = ENOSPC;
      return false;
    }
    Written += static_cast<size_t>(Wrote);
  }
  return true;
}
