#pragma once
// The groups of the news server that match a wildmat (RFC 3977), for a
// reader's "LIST pattern" request: LIST ACTIVE with the pattern, names in
// the order of the server, at most max of them.
#include <cstddef>
#include <string>
#include <vector>

#include "nntp/nntp_settings.h"

struct ServerGroups {
  std::vector<std::string> Names;
  bool More = false;   // the server named more than max
  std::string Error;   // why the server could not be asked ("" when it was)
};

ServerGroups ListServerGroups(const NntpSettings& settings, const std::vector<std::string>& patterns,
                              std::size_t max);
// The group names of LIST ACTIVE's data block: the first word of each line.
std::vector<std::string> ActiveGroupNames(const std::string& block);
