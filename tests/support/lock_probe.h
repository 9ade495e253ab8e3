#pragma once
// Whether another open file description could take an exclusive flock on
// path (a lock file or a directory) now; false when it cannot be opened.
#include <string>

bool FlockFree(const std::string& path);
