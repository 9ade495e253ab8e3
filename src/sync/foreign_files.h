#pragma once
// Files the user saved where the round keeps its own: a reply packet, or
// any archive (told by its first bytes: a packet, a download), in the spool
// or the work directory. They are never read as articles, never packed and
// never removed; the round names each one with where it belongs.
#include <string>
#include <vector>

struct ForeignFile {
  std::string Path;
  std::string What;  // "a reply packet", "a zip archive", ...
};

// The ordinary files (and links) of dir, names beginning with "." passed
// over as zt passes them, that are reply packets by name or archives by
// their first bytes.
std::vector<ForeignFile> ForeignFilesIn(const std::string& dir, const std::string& bbs_id, std::string& error);
