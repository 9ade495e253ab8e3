#include "setup/conference_table.h"

ConferenceTableRecord ConferenceTable;

namespace {
// Compares the part of the name that an entry can hold against the entry.
bool EntryEquals(int number, std::string_view name) {
  return ConferenceTable.Names[number].View() == name.substr(0, 60);
}
}  // namespace

void ResetConferences() {
  ConferenceTable.HighestNumber = 0;
  ConferenceTable.Names[0] = "electronic.mail";
}

std::uint16_t FindOrAddConference(std::string_view name) {
  for (int n = 0; n <= ConferenceTable.HighestNumber; ++n)
    if (EntryEquals(n, name)) return static_cast<std::uint16_t>(n);
  if (ConferenceTable.HighestNumber >= MaxConferenceNumber) return 0;
  ++ConferenceTable.HighestNumber;
  ConferenceTable.Names[ConferenceTable.HighestNumber] = name;
  return static_cast<std::uint16_t>(ConferenceTable.HighestNumber);
}

bool IsListedConference(std::string_view name) {
  for (int n = 1; n <= ConferenceTable.HighestNumber; ++n)
    if (EntryEquals(n, name)) return true;
  return false;
}
