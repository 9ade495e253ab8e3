#pragma once
// Whether the program may make files in a directory: what a check before a
// long run asks, so that it does not fail at its end.
#include <string>

// "" when path is a directory this process may create files in; else
// "no such directory", "not a directory" or "not writable".
std::string DirectoryWritability(const std::string& path);
