/*
 * Makes a uniquely named folder with mkdtemp and removes its whole tree on destruction, ignoring
 * reported errors there.
 */
#include "TemporaryFolder.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

TTemporaryFolder::TTemporaryFolder() {
  const std::string Pattern = (std::filesystem::temp_directory_path() / "kesmar-XXXXXX").string();
  std::vector<char> Name(Pattern.begin(), Pattern.end());
  // mkdtemp replaces the X's in place, so it needs a writable, null-terminated buffer.
  Name.push_back('\0');
  if (::mkdtemp(Name.data()) == nullptr)
    throw std::system_error(errno, std::generic_category(), "no temporary folder made from " + Pattern);
  FPath = Name.data();
}

TTemporaryFolder::~TTemporaryFolder() {
  // A test may have taken its own rights away to show a refusal.
  std::error_code Ignored;
  // A folder gets its rights back before the iterator enters it; symbolic links are skipped
  // because permissions would change their target.
  for (const auto& Entry : std::filesystem::recursive_directory_iterator(FPath, Ignored))
    if (Entry.is_directory(Ignored) && !Entry.is_symlink(Ignored))
      std::filesystem::permissions(Entry.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   Ignored);
  std::filesystem::remove_all(FPath, Ignored);
}
