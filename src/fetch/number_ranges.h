#pragma once
// A set of article numbers as sorted, disjoint ranges: what .newsrc keeps for
// each group ("1-200,204,210-300").
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct NumberRanges {
  // Ascending, neither overlapping nor touching; each first <= last, all >= 1.
  std::vector<std::pair<long, long>> Ranges;
};

void AddNumbers(NumberRanges& set, long first, long last);
inline void AddNumber(NumberRanges& set, long n) { AddNumbers(set, n, n); }
bool HasNumber(const NumberRanges& set, long n);
// The highest number held, 0 for none.
long HighestNumber(const NumberRanges& set);
// The lowest number from `from` on that the set does not hold.
long FirstMissingFrom(const NumberRanges& set, long from);
// "1-200,204": newsrc's form; "" for an empty set.
std::string FormatRanges(const NumberRanges& set);
// Reads that form (blanks around items allowed, ranges in any order, a range
// written high-low taken as empty, as newsreaders do); false on anything
// else: a sign, a letter, an empty item, a number past 2^53.
bool ParseRanges(std::string_view text, NumberRanges& set);
