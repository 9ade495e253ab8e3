#include "os/dir_search.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>

#include "os/dir_listing.h"
#include "os/dos_file.h"

namespace {

bool HasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

bool Matches(const std::string& pattern, const std::string& name) {
  if (::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0) return true;
  // DOS reads "NAME.*" as also matching NAME without any extension.
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
      name.find('.') == std::string::npos) {
    std::string base = pattern.substr(0, pattern.size() - 2);
    return ::fnmatch(base.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
  }
  return false;
}

bool OrdinaryFile(const std::string& path, std::uint32_t& size) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  size = static_cast<std::uint32_t>(st.st_size);
  return true;
}

}  // namespace

std::vector<DosDirEntry> DosFindFiles(std::string_view pattern, std::size_t max_entries, OsError* failure) {
  std::vector<DosDirEntry> found;
  if (failure) *failure = {};
  std::string text(pattern);
  std::size_t slash = text.rfind('/');
  std::string prefix = slash == std::string::npos ? "" : text.substr(0, slash + 1);
  std::string name = text.substr(prefix.size());
  if (name.empty() || max_entries == 0) return found;

  if (!HasWildcard(name)) {
    std::string path = DosResolveName(text);
    std::string resolved = path.substr(prefix.size());
    std::uint32_t size = 0;
    if (resolved[0] != '.' && OrdinaryFile(path, size)) found.push_back({resolved, size});
    return found;
  }

  // Hidden names never, a link as what it points to, as DOS saw them.
  Listing listing = ListDirectory(prefix, {.Hidden = false, .LinksIn = Links::Follow});
  if (failure) *failure = listing.Error;
  for (const ListedEntry& e : listing.Entries) {
    if (e.Kind != EntryKind::Ordinary || !Matches(name, e.Name)) continue;
    found.push_back({e.Name, static_cast<std::uint32_t>(e.Stamp.Size)});
  }
  std::sort(found.begin(), found.end(), [](const DosDirEntry& a, const DosDirEntry& b) { return a.Name < b.Name; });
  if (found.size() > max_entries) found.resize(max_entries);
  return found;
}
