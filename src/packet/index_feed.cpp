#include "packet/index_feed.h"

#include <cstring>
#include <deque>
#include <string>

#include "base/text.h"
#include "packet/sound_code.h"

namespace {
constexpr std::string_view CancelMark = "cmsg cancel <";

std::string_view Field(const std::uint8_t* header, std::size_t offset, std::size_t width) {
  return {reinterpret_cast<const char*>(header) + offset, width};
}

// Addressed to the user, whose name has the sound code user_code.
bool HeaderIsPersonal(const std::uint8_t* header, std::string_view user_code) {
  return SoundCode(Field(header, ToNameOffset, ToNameWidth)) == user_code;
}

// A cancel, which the conference's index leaves out.
bool HeaderIsCancel(const std::uint8_t* header) {
  return Contains(Field(header, SubjectOffset, SubjectWidth), CancelMark);
}

// Record numbers need 25 bits (a file of 4 GiB has 2^25 blocks); the two
// flags sit above them.
constexpr std::uint32_t PersonalBit = 1u << 30, CancelBit = 1u << 31;

// Three 16-bit fields, since a 32-bit member would bring alignment padding and make eight bytes.
struct PackedEntry {
  std::uint16_t RecordLow;
  std::uint16_t RecordHighAndFlags;
  std::uint16_t Conference;
};
static_assert(sizeof(PackedEntry) == 6);

struct Feed {
  bool Noting = false;
  std::string UserCode;
  std::deque<PackedEntry> Entries;
  // Most messages are to ALL: the to-field before and whether it was
  // personal, so that its sound is not worked out again.
  bool HaveLastTo = false;
  std::uint8_t LastTo[ToNameWidth] = {};
  bool LastPersonal = false;
};
Feed TheFeed;
}  // namespace

void StartIndexFeed(bool noting, std::string_view user_name) {
  ClearIndexFeed();
  TheFeed.Noting = noting;
  TheFeed.UserCode = SoundCode(user_name);
}

void NoteIndexedMessage(std::uint32_t record, const QwkHeaderRecord& header) {
  if (!TheFeed.Noting) return;
  std::uint32_t word = record;
  const std::uint8_t* to = header.Bytes + ToNameOffset;
  if (!TheFeed.HaveLastTo || std::memcmp(to, TheFeed.LastTo, ToNameWidth) != 0) {
    std::memcpy(TheFeed.LastTo, to, ToNameWidth);
    TheFeed.LastPersonal = HeaderIsPersonal(header.Bytes, TheFeed.UserCode);
    TheFeed.HaveLastTo = true;
  }
  if (TheFeed.LastPersonal) word |= PersonalBit;
  if (HeaderIsCancel(header.Bytes)) word |= CancelBit;
  TheFeed.Entries.push_back({static_cast<std::uint16_t>(word), static_cast<std::uint16_t>(word >> 16),
                             QwkWordAt(header.Bytes, ConferenceOffset)});
}

std::size_t IndexFeedCount() { return TheFeed.Entries.size(); }

IndexFeedEntry IndexFeedAt(std::size_t i) {
  const PackedEntry& p = TheFeed.Entries[i];
  std::uint32_t word = p.RecordLow | (std::uint32_t{p.RecordHighAndFlags} << 16);
  return {word & (PersonalBit - 1), p.Conference, (word & PersonalBit) != 0, (word & CancelBit) != 0};
}

void ClearIndexFeed() {
  TheFeed.Noting = false;
  TheFeed.HaveLastTo = false;
  std::deque<PackedEntry>().swap(TheFeed.Entries);
}
