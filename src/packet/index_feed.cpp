/*
 * Holds one feed for the whole process: a packed note for each message, in the order they were
 * made. StartIndexFeed comes first, because it empties the feed and sets the sound code that
 * NoteIndexedMessage judges names by. Unless the feed was started whole, notes are dropped and the
 * count stays 0. IndexFeedAt undoes the packing.
 */
#include "packet/index_feed.h"

#include <cstring>
#include <deque>
#include <string>

#include "packet/index_builder.h"
#include "packet/sound_code.h"

namespace {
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
  bool Whole = false;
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

void StartIndexFeed(bool whole, std::string_view user_name) {
  ClearIndexFeed();
  TheFeed.Whole = whole;
  TheFeed.UserCode = SoundCode(user_name);
}

void NoteIndexedMessage(std::uint32_t record, const QwkHeaderRecord& header) {
  if (!TheFeed.Whole) return;
  std::uint32_t word = record;
  const std::uint8_t* to = header.Bytes + ToNameOffset;
  // The kept answer holds for one UserCode only, so ClearIndexFeed drops it before a new code is
  // set.
  if (!TheFeed.HaveLastTo || std::memcmp(to, TheFeed.LastTo, ToNameWidth) != 0) {
    std::memcpy(TheFeed.LastTo, to, ToNameWidth);
    TheFeed.LastPersonal = HeaderIsPersonal(header.Bytes, TheFeed.UserCode);
    TheFeed.HaveLastTo = true;
  }
  if (TheFeed.LastPersonal) word |= PersonalBit;
  if (HeaderIsCancel(header.Bytes)) word |= CancelBit;
  // Record 70000, personal, gives the word 0x40011170, stored as 0x1170 and 0x4001.
  TheFeed.Entries.push_back({static_cast<std::uint16_t>(word), static_cast<std::uint16_t>(word >> 16),
                             QwkWordAt(header.Bytes, ConferenceOffset)});
}

bool IndexFeedWhole() { return TheFeed.Whole; }
std::size_t IndexFeedCount() { return TheFeed.Entries.size(); }

IndexFeedEntry IndexFeedAt(std::size_t i) {
  const PackedEntry& p = TheFeed.Entries[i];
  std::uint32_t word = p.RecordLow | (std::uint32_t{p.RecordHighAndFlags} << 16);
  return {word & (PersonalBit - 1), p.Conference, (word & PersonalBit) != 0, (word & CancelBit) != 0};
}

void ClearIndexFeed() {
  TheFeed.Whole = false;
  TheFeed.HaveLastTo = false;
  // The swap frees the memory, which clear() might keep.
  std::deque<PackedEntry>().swap(TheFeed.Entries);
}
