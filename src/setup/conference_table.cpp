#include "setup/conference_table.h"

#include <cstring>

ConferenceTableRecord ConferenceTable;

namespace {
constexpr std::size_t NameChars = 60;

// Compares the part of the name that an entry can hold against the entry.
bool EntryEquals(int number, std::string_view name) {
  return ConferenceTable.Names[number].View() == name.substr(0, NameChars);
}

// EntryEquals, eight bytes at a time (the last eight overlapping the word
// before), without a call.
inline bool EntryHolds(int number, std::string_view name) {
  const BoundedText<60>& entry = ConferenceTable.Names[number];
  const std::size_t n = name.size() < NameChars ? name.size() : NameChars;
  if (entry.Length != n) return false;
  const char* a = entry.Data;
  const char* b = name.data();
  if (n < 8) {
    for (std::size_t i = 0; i < n; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  std::uint64_t x, y;
  for (std::size_t i = 0; i + 8 < n; i += 8) {
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return false;
  }
  std::memcpy(&x, a + n - 8, 8);
  std::memcpy(&y, b + n - 8, 8);
  return x == y;
}

// Every name of the table in an open-addressed hash of its first 60
// characters, so that a lookup compares one or two entries instead of all
// of them. Each slot holds an entry's number plus one, 0 when free. The
// table changes only through ResetConferences and FindOrAddConference,
// which keep the index with it; IndexedHighest tells a table that changed
// any other way (its count differs), and then the index is made again.
constexpr std::size_t IndexSlots = 1024;  // a power of two, over twice the entries
static_assert(IndexSlots > 2 * (MaxConferenceNumber + 1));
struct NameIndex {
  std::uint16_t Slots[IndexSlots] = {};
  std::int32_t IndexedHighest = -1;  // entries 0 to this are in Slots
  int LastFound = 0;                 // consecutive articles mostly name one group
};
NameIndex Index;

// From the length and the first, middle and last eight bytes (all of a name
// up to 24 characters); names that differ elsewhere only share a chain.
[[gnu::always_inline]] inline std::size_t SlotOf(std::string_view name) {
  name = name.substr(0, NameChars);
  constexpr std::uint64_t Mix = 0x9E3779B97F4A7C15u;
  const char* p = name.data();
  const std::size_t n = name.size();
  std::uint64_t h = (n + 1) * Mix;
  if (n < 8) {
    for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * Mix;
  } else {
    std::uint64_t first, middle, last;
    std::memcpy(&first, p, 8);
    std::memcpy(&middle, p + n / 2 - 4, 8);
    std::memcpy(&last, p + n - 8, 8);
    h = (h ^ first) * Mix;
    h = (h ^ middle) * Mix;
    h = (h ^ last) * Mix;
  }
  return static_cast<std::size_t>(h >> 54) & (IndexSlots - 1);
}

// Files the entry, unless an entry with a lower number holds the same name:
// a search by the index then finds the lowest, as a scan from 0 does.
void IndexEntry(int number) {
  std::string_view name = ConferenceTable.Names[number].View();
  for (std::size_t s = SlotOf(name);; s = (s + 1) & (IndexSlots - 1)) {
    if (Index.Slots[s] == 0) {
      Index.Slots[s] = static_cast<std::uint16_t>(number + 1);
      return;
    }
    if (EntryHolds(Index.Slots[s] - 1, name)) return;
  }
}

void RebuildIndex() {
  std::memset(Index.Slots, 0, sizeof Index.Slots);
  Index.IndexedHighest = ConferenceTable.HighestNumber;
  for (int n = 0; n <= ConferenceTable.HighestNumber; ++n) IndexEntry(n);
}

// The lowest number of an entry equal to the name, or -1.
int IndexedSearch(std::string_view name) {
  if (Index.IndexedHighest != ConferenceTable.HighestNumber) RebuildIndex();
  for (std::size_t s = SlotOf(name);; s = (s + 1) & (IndexSlots - 1)) {
    int slot = Index.Slots[s];
    if (slot == 0) return -1;
    if (slot - 1 <= ConferenceTable.HighestNumber && EntryHolds(slot - 1, name)) return slot - 1;
  }
}
}  // namespace

int ScanConferences(std::string_view name, int from) {
  for (int n = from; n <= ConferenceTable.HighestNumber; ++n)
    if (EntryEquals(n, name)) return n;
  return -1;
}

void ResetConferences() {
  ConferenceTable.HighestNumber = 0;
  ConferenceTable.Names[0] = "electronic.mail";
  RebuildIndex();
  Index.LastFound = 0;
}

namespace {
[[gnu::noinline]] std::uint16_t FindOrAddByIndex(std::string_view name) {
  int found = IndexedSearch(name);
  if (found >= 0) {
    Index.LastFound = found;
    return static_cast<std::uint16_t>(found);
  }
  if (ConferenceTable.HighestNumber >= MaxConferenceNumber) return 0;
  ++ConferenceTable.HighestNumber;
  ConferenceTable.Names[ConferenceTable.HighestNumber] = name;
  IndexEntry(ConferenceTable.HighestNumber);
  Index.IndexedHighest = ConferenceTable.HighestNumber;
  Index.LastFound = ConferenceTable.HighestNumber;
  return static_cast<std::uint16_t>(ConferenceTable.HighestNumber);
}
}  // namespace

std::uint16_t FindOrAddConference(std::string_view name) {
  int last = Index.LastFound;
  if (last <= ConferenceTable.HighestNumber && EntryHolds(last, name)) return static_cast<std::uint16_t>(last);
  return FindOrAddByIndex(name);
}

namespace {
// An entry from 1 on that equals entry 0 is found only by the scan.
[[gnu::noinline]] bool ListedBesideEntryZero(std::string_view name) { return ScanConferences(name, 1) > 0; }
}  // namespace

bool IsListedConference(std::string_view name) {
  int found = IndexedSearch(name);
  if (found > 0) {
    // The listed group found is mostly the one the article is filed under next.
    Index.LastFound = found;
    return true;
  }
  return found == 0 && ListedBesideEntryZero(name);
}
