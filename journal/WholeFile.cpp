/*
 * Claims a side file by exclusive creation, fills and syncs it, then gives it the old permissions
 * and renames it over the target.
 */
#include "WholeFile.h"

#include <cerrno>
#include <string>
#include <system_error>

#include "SystemFile.h"

namespace {

// Another save to the same place may be under way (a second window); past
// this many the folder is plainly being flooded.
constexpr int kMaxAsideTries = 100;

[[noreturn]] void Fail(int Error) { throw std::system_error(Error, std::generic_category()); }

}  // namespace

void WriteWholeFile(const std::filesystem::path& Requested, std::string_view Bytes) {
  std::error_code Error;
  std::filesystem::path Path = Requested;
  // Resolved first, since a rename onto the link would replace the link itself. A link that cannot
  // be resolved is kept as the path.
  if (std::filesystem::is_symlink(Requested, Error))
    if (std::filesystem::path Target = std::filesystem::canonical(Requested, Error); !Error) Path = Target;

  std::filesystem::path Aside;
  int File = -1;
  for (int Try = 1; Try <= kMaxAsideTries && File < 0; ++Try) {
    Aside = Path;
    Aside += ".saving";
    if (Try > 1) {
      Aside += "-";
      Aside += std::to_string(Try);
    }
    // Two saves at once get different names: the first ".saving", the next ".saving-2".
    File = OpenNewFile(Aside, false);
    if (File < 0 && errno != EEXIST) break;
  }
  if (File < 0) Fail(errno);

  size_t Written = 0;
  const bool Whole = WriteAll(File, Bytes.data(), Bytes.size(), Written) && SyncFile(File);
  // Kept here because closing and removing the file may change errno.
  const int Failure = errno;
  CloseFile(File);
  if (!Whole) {
    std::filesystem::remove(Aside, Error);
    Fail(Failure);
  }
  if (const std::filesystem::file_status Old = std::filesystem::status(Path, Error); std::filesystem::exists(Old))
    std::filesystem::permissions(Aside, Old.permissions(), Error);
  std::filesystem::rename(Aside, Path, Error);
  if (Error) {
    // The removal overwrites Error, so the rename's reason is copied first.
    const std::error_code Refused = Error;
    std::filesystem::remove(Aside, Error);
    throw std::system_error(Refused);
  }
}
