#pragma once
// The conference table: conference 0 is "electronic.mail", the names of the
// conference list follow from 1, and newsgroups met in articles after them.
#include <cstdint>
#include <string_view>

#include "base/bounded_text.h"

constexpr int MaxConferenceNumber = 500;

struct ConferenceTableRecord {
  BoundedText<60> Names[MaxConferenceNumber + 1];
  std::int32_t HighestNumber = 0;
};

extern ConferenceTableRecord ConferenceTable;

void ResetConferences();
// The number of the entry equal to the name (its first 60 characters), or of
// a new entry made for it. With all 501 entries in use a new name is filed
// under conference 0 and the table does not grow.
std::uint16_t FindOrAddConference(std::string_view name);
// True when one of the entries 1 to HighestNumber equals the name.
bool IsListedConference(std::string_view name);
// The lowest number from `from` on of an entry equal to the name (its first
// 60 characters), -1 when none.
int ScanConferences(std::string_view name, int from);
// Reads the file named by ListPath into the table.
void ReadConferenceList();
