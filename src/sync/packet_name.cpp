#include "sync/packet_name.h"

#include <charconv>
#include <cstdio>

#include "base/text.h"

namespace {

// The number of BBSID_NNNN.QWK; 0 for any other name.
long NumberOf(const std::string& name, const std::string& bbs_id) {
  std::size_t digits = bbs_id.size() + 1;
  if (name.size() < digits + 5 || !SameIgnoringCase(std::string_view(name).substr(0, bbs_id.size()), bbs_id) ||
      name[bbs_id.size()] != '_' || !SameIgnoringCase(std::string_view(name).substr(name.size() - 4), ".QWK"))
    return 0;
  long n = 0;
  const char* end = name.data() + name.size() - 4;
  auto [at, error] = std::from_chars(name.data() + digits, end, n);
  return error == std::errc() && at == end && n > 0 ? n : 0;
}

}  // namespace

bool IsPacketName(const std::string& name, const std::string& bbs_id) {
  return SameIgnoringCase(name, bbs_id + ".QWK") || NumberOf(name, bbs_id) > 0;
}

std::string NewPacketName(const std::vector<std::string>& names, const std::string& bbs_id) {
  bool first_there = false;
  long highest = 1;
  for (const std::string& name : names) {
    if (SameIgnoringCase(name, bbs_id + ".QWK")) first_there = true;
    if (long n = NumberOf(name, bbs_id); n > highest) highest = n;
  }
  if (!first_there) return bbs_id + ".QWK";
  char number[32];
  std::snprintf(number, sizeof number, "_%04ld.QWK", highest + 1);
  return bbs_id + number;
}
