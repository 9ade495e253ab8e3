#include "zip/pack_plan.h"

#include <fnmatch.h>

#include "os/dir_listing.h"
#include "zip/zip_writer.h"

namespace {

// The directory part of a name, as the shell's ${x%/*} with "/" for a name
// right under the root and "." for a name without "/".
std::string DirectoryPart(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NamePart(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

}  // namespace

PackPlan MakePackPlan(const std::string& archive, const std::string& pattern, long process_id) {
  PackPlan plan;
  plan.Archive = archive;
  std::string dir = DirectoryPart(pattern);
  std::string name = NamePart(pattern);
  if (name.empty()) return plan.Error = "no file name pattern in '" + pattern + "'", plan;
  if (name == "*.*") name = "*";
  auto is_directory = [](const std::string& name) {
    return WhatIsAt(name, Links::Follow, NameMatching::DosCase).Kind == EntryKind::Directory;
  };
  if (!is_directory(dir)) return plan.Error = "no such directory: '" + dir + "'", plan;

  std::string archive_dir = DirectoryPart(archive);
  if (NamePart(archive).empty()) return plan.Error = "no archive name in '" + archive + "'", plan;
  if (!is_directory(archive_dir))
    return plan.Error = "no such directory for the archive: '" + archive_dir + "'", plan;
  if (is_directory(archive)) return plan.Error = "the archive '" + archive + "' is a directory", plan;

  // The packer takes what a link names, as zip does.
  Listing listing = ListDirectory(dir, {.Hidden = false, .LinksIn = Links::Follow});
  if (listing.Error) return plan.Error = "cannot read the directory '" + dir + "': " + OsErrorReason(listing.Error), plan;
  FileStamp old_archive = WhatIsAt(archive, Links::Follow, NameMatching::DosCase).Stamp;
  for (const ListedEntry& f : listing.Entries) {
    if (f.Kind != EntryKind::Ordinary) continue;
    if (::fnmatch(name.c_str(), f.Name.c_str(), 0) != 0) continue;
    if (old_archive.Exists && old_archive.Device == f.Stamp.Device && old_archive.Inode == f.Stamp.Inode) continue;
    std::uint64_t size = static_cast<std::uint64_t>(f.Stamp.Size);
    std::string path = Join(dir, f.Name);
    // Refused before anything is written: a size that does not fit the
    // archive's 32-bit fields.
    if (size >= ZipLimitBytes)
      return plan.Error = "'" + path + "' is 4 GiB or larger, more than a zip archive without zip64 holds", plan;
    plan.Inputs.push_back({path, f.Name, size, f.Stamp.ModifiedNs});
  }
  if (plan.Inputs.empty()) return plan.Error = "no file matches '" + pattern + "'", plan;
  plan.Temporary = Join(archive_dir, ".qwkzip." + std::to_string(process_id) + ".tmp");
  return plan;
}
