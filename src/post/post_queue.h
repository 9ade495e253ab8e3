#pragma once
// The files waiting in a directory: every ordinary file whose name ends
// with the extension, in byte order. Names beginning with "." (ZT's files
// being written) are left alone; an entry of the extension that is not an
// ordinary file (a directory, a symbolic link, a pipe) is named on its own
// line and passed over: a link is never followed, so a link put there
// cannot send the file it points to.
#include <string>
#include <vector>

// The paths (dir joined with each name); an unreadable directory is a
// failure, reported, and counted in failed.
std::vector<std::string> FilesToPost(const std::string& dir, const std::string& extension, int& failed);
