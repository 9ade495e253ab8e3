#pragma once
// The groups qwkfetch fetches: the conference list beside the configuration
// (the one zt reads), in list order, by the same line rules (blanks around
// a name ignored, empty lines skipped, a name listed twice taken once).
#include <string>
#include <vector>

// A list that cannot be read, or that names no group, ends the run (exit 2).
std::vector<std::string> ReadListedGroups(const std::string& list_path);
