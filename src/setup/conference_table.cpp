#include "setup/conference_table.h"

ConferenceTableRecord ConferenceTable;

namespace {
constexpr std::size_t NameChars = 60;
}  // namespace

int ScanConferences(std::string_view name, int from) {
  name = name.substr(0, NameChars);
  for (int n = from; n <= ConferenceTable.HighestNumber; ++n)
    if (ConferenceTable.Names[n].View() == name) return n;
  return -1;
}

void ResetConferences() {
  ConferenceTable.HighestNumber = 0;
  ConferenceTable.Names[0] = "electronic.mail";
}

std::uint16_t FindOrAddConference(std::string_view name) {
  int found = ScanConferences(name, 0);
  if (found >= 0) return static_cast<std::uint16_t>(found);
  if (ConferenceTable.HighestNumber >= MaxConferenceNumber) return 0;
  ConferenceTable.Names[++ConferenceTable.HighestNumber] = name;
  return static_cast<std::uint16_t>(ConferenceTable.HighestNumber);
}

bool IsListedConference(std::string_view name) { return ScanConferences(name, 1) > 0; }
