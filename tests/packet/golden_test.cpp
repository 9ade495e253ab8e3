#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/conversion_fixture.h"

// The expected files were worked out by hand (tests/data/golden/make_golden.py
// lists every field and line). Key bytes, for a reader of this test:
//  basic: message 1 at 128 has block count "3" (184 body bytes, 72 fill),
//    conference 1 (comp.misc, the fallback of an unlisted cross-post) as
//    bytes 01 00 at 251; message 2 at 512 has "4" (263 body bytes, 121 fill),
//    conference 2 (alt.test), To "Alice Smith", From "\"Bob Jones\"" with its
//    quotation marks, the subject cut to "Re: Hello world, and a su".
//  edge: the empty file takes number 1, so the messages are numbered 2 and 3;
//    message 2 holds 674 body bytes (7 blocks): the 255-character line is
//    followed by an empty line and the 300-character line arrives as 255 and
//    45; its newsgroup ",misc.test" gives conference 0; message 3 stops after
//    its one line ("Lines: 1") and has To "ALL" for an empty "To:".
//  kept: four articles that stay whole: a bang-path sender without "@"
//    (From "Robert B. Love " at 174), an empty comment giving the address,
//    dates read again ("Tuesday, 20 Apr 1993 ..." as "04-20-93" at 136,
//    asctime order, "June" in full) and one whose second reading fails and
//    keeps "00-SUNDA" and "1993 ".
namespace {
void ExpectSameApartFromFreeText(const std::string& expected, const std::string& actual) {
  ASSERT_GE(actual.size(), 128u);
  ASSERT_GE(expected.size(), 128u);
  std::string a = actual;
  const std::string& e = expected;
  // The fixed parts of the packet header block: the opening words and the
  // line ends; the rest of both lines is free text of blanks and words.
  EXPECT_EQ(a.substr(0, 37), "Produced by Qmail Compatible ZT v1.01");
  EXPECT_EQ(a.substr(64, 2), "\r\n");
  EXPECT_EQ(a.substr(126, 2), "\r\n");
  for (std::size_t i = 37; i < 126; ++i)
    if (i != 64 && i != 65) a[i] = e[i];
  std::string difference = FirstDifference(e, a);
  EXPECT_EQ(difference, "");
}
}  // namespace

TEST(GoldenMessages, FixturesGiveTheExpectedBytes) {
  for (const char* fixture : {"basic", "edge", "kept"}) {
    ResetConversionState();
    ScratchDir scratch;
    std::string work = scratch.Path;
    UseDirectories(std::string(ZT_SOURCE_DIR) + "/tests/data/spool/" + fixture, work);
    ASSERT_EQ(RunConversionSteps(false), -1) << fixture;
    std::string expected = ReadFileBytes(std::string(ZT_SOURCE_DIR) + "/tests/data/golden/" + fixture + ".MESSAGES.DAT");
    ASSERT_FALSE(expected.empty()) << fixture;
    SCOPED_TRACE(fixture);
    ExpectSameApartFromFreeText(expected, ReadFileBytes(work + "/MESSAGES.DAT"));
  }
}
