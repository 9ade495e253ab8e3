#pragma once
// The .newsrc of the spool directory, in the form newsreaders use: one line
// a group, "name: ranges" (subscribed) or "name! ranges" (not), the ranges
// being the article numbers done. qwkfetch marks a number done when its
// article is stored, was passed over by first-fetch, or is gone from the
// server. Groups it does not fetch keep their lines as they were.
#include <string>
#include <string_view>
#include <vector>

#include "fetch/number_ranges.h"

struct NewsrcGroup {
  std::string Name;
  bool Subscribed = true;
  NumberRanges Done;
};

struct Newsrc {
  std::vector<NewsrcGroup> Groups;  // in file order; new groups at the end
};

// The group's entry; nullptr when it has none.
NewsrcGroup* FindNewsrcGroup(Newsrc& newsrc, std::string_view name);
// The entry, made (subscribed, nothing done) when missing.
NewsrcGroup& NewsrcGroupFor(Newsrc& newsrc, std::string_view name);
// Reads the text of a .newsrc; blank lines are passed over. On a line that is
// not of the form: false, and fault says "line N: what".
bool ParseNewsrc(std::string_view text, Newsrc& newsrc, std::string& fault);
std::string FormatNewsrc(const Newsrc& newsrc);
