/*
 * Checks PutQwkPadded, which stores text in a fixed-width header field, cutting it or filling it
 * with blanks. One test compares it with a simple memset and memcpy at the offset and width of
 * each listed field; the other uses known block counts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "packet/qwk_header.h"

namespace {
// The fixed-width store of a field against the plain way (blanks, then the
// text's first characters), for every length up to past the width, with
// other bytes past the text's end and around the field.
template <std::size_t Width>
void CompareWithPlainStore(std::size_t offset) {
  // Going three past Width covers empty, partly filled, exactly full and cut fields.
  for (std::size_t n = 0; n <= Width + 3; ++n) {
    SCOPED_TRACE("width " + std::to_string(Width) + ", offset " + std::to_string(offset) + ", length " +
                 std::to_string(n));
    char text[40];
    // The '#' bytes after the text would show up in the field if the store copied beyond n.
    for (std::size_t i = 0; i < sizeof text; ++i) text[i] = i < n ? static_cast<char>('a' + i % 26) : '#';
    // The store may read a fixed number of source bytes even for a shorter text, so the caller's
    // buffer must be at least PaddedReadBytes(Width) long.
    static_assert(PaddedReadBytes(Width) <= sizeof text);
    QwkHeaderRecord fast, plain;
    // Both records start with the same filler, so comparing all 128 bytes also reveals a write
    // outside the field.
    std::memset(fast.Bytes, 0xA5, sizeof fast.Bytes);
    std::memset(plain.Bytes, 0xA5, sizeof plain.Bytes);
    PutQwkPadded<Width>(fast, offset, text, n);
    std::memset(plain.Bytes + offset, ' ', Width);
    std::memcpy(plain.Bytes + offset, text, n < Width ? n : Width);
    EXPECT_EQ(std::string(fast.Bytes, fast.Bytes + 128), std::string(plain.Bytes, plain.Bytes + 128));
  }
}
}  // namespace

TEST(QwkHeader, PaddedStoreOfEveryFieldWidth) {
  CompareWithPlainStore<MsgNumberWidth>(MsgNumberOffset);
  CompareWithPlainStore<DateWidth>(DateOffset);
  CompareWithPlainStore<TimeWidth>(TimeOffset);
  CompareWithPlainStore<ToNameWidth>(ToNameOffset);
  CompareWithPlainStore<FromNameWidth>(FromNameOffset);
  CompareWithPlainStore<SubjectWidth>(SubjectOffset);
  CompareWithPlainStore<BlockCountWidth>(BlockCountOffset);
}

TEST(QwkHeader, PaddedStoreOfCounts) {
  // Counts are left-aligned, and a seventh digit is cut off at the end: "1234567" is stored as
  // "123456".
  struct Case {
    const char* Text;
    const char* Field;
  } cases[] = {{"9", "9     "}, {"10", "10    "}, {"99999", "99999 "}, {"100000", "100000"}, {"1234567", "123456"}};
  for (const Case& c : cases) {
    char text[16] = {};
    std::memcpy(text, c.Text, std::strlen(c.Text));
    QwkHeaderRecord header;
    ClearQwkHeader(header);
    // The flag is set before the store so that a write running past the count field would change
    // it.
    header.Bytes[ActiveFlagOffset] = QwkActive;
    PutQwkPadded<BlockCountWidth>(header, BlockCountOffset, text, std::strlen(c.Text));
    EXPECT_EQ(std::string(header.Bytes + BlockCountOffset, header.Bytes + BlockCountOffset + 6), c.Field) << c.Text;
    EXPECT_EQ(header.Bytes[ActiveFlagOffset], QwkActive);
    EXPECT_EQ(header.Bytes[BlockCountOffset - 1], ' ');
  }
}
