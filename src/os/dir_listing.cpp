#include "os/dir_listing.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "os/fault_seam.h"

Listing ListDirectory(std::string_view dir, const ListOptions& options) {
  Listing listing;
  std::string path = dir.empty() ? std::string(".") : std::string(dir);
  if (int e = InjectedOsError(OsOp::List, dir)) {
    listing.Error = OsFailure(e, OsOp::List, path);
    return listing;
  }
  DIR* d = ::opendir(path.c_str());
  if (!d) {
    listing.Error = OsFailure(OsOp::List, path);
    return listing;
  }
  int dfd = ::dirfd(d);
  int at_flags = options.LinksIn == Links::Refuse ? AT_SYMLINK_NOFOLLOW : 0;
  while (dirent* e = ::readdir(d)) {
    const char* name = e->d_name;
    if (name[0] == '.' && (!options.Hidden || name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    struct stat st {};
    ListedEntry entry{name, EntryKind::Other, {}};
    if (::fstatat(dfd, name, &st, at_flags) == 0) {
      entry.Kind = EntryKindFromMode(st.st_mode);
      entry.Stamp = FileStampFromStat(st);
    } else if (errno == ENOENT) {
      // Gone since it was listed, or (followed) a link to nothing: a link
      // then, when one is still there.
      if (options.LinksIn == Links::Refuse || ::fstatat(dfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      entry.Kind = EntryKind::Link;
      entry.Stamp = FileStampFromStat(st);
    }
    listing.Entries.push_back(std::move(entry));
  }
  ::closedir(d);
  std::sort(listing.Entries.begin(), listing.Entries.end(),
            [](const ListedEntry& a, const ListedEntry& b) { return a.Name < b.Name; });
  return listing;
}
