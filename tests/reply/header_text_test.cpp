/*
 * Checks how text from reply packets becomes mail header lines. CharsetOf decides between ASCII,
 * UTF-8 and code page 437, AsUtf8 converts by that choice, and the remaining functions trim,
 * quote, encode and fold the value. The expected strings are exact, so a change in quoting or in
 * where words are split shows up here.
 */
#include <gtest/gtest.h>

#include <string>

#include "reply/header_text.h"

namespace {

TEST(HeaderText, CharsetOfTheBytes) {
  struct Case {
    const char* Name;
    std::string Bytes;
    TextCharset Expected;
  } cases[] = {
      {"7-bit", "plain text", TextCharset::Ascii},
      {"two-byte UTF-8", "caf\xC3\xA9", TextCharset::Utf8},
      {"three- and four-byte UTF-8", "\xE2\x82\xAC \xF0\x9F\x98\x80", TextCharset::Utf8},
      {"code page 437 e acute", "caf\x82", TextCharset::Cp437},
      {"a sequence cut short", "caf\xC3", TextCharset::Cp437},
      {"an overlong form", "\xC0\xAF", TextCharset::Cp437},
      {"an overlong three-byte form", "\xE0\x80\xAF", TextCharset::Cp437},
      {"a surrogate", "\xED\xA0\x80", TextCharset::Cp437},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", TextCharset::Cp437},
      {"a lone continuation byte", "\x80", TextCharset::Cp437},
  };
  // One malformed sequence is enough for the whole text to count as code page 437.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(CharsetOf(c.Bytes), c.Expected);
  }
}

TEST(HeaderText, CodePage437BecomesUtf8) {
  EXPECT_EQ(AsUtf8("caf\x82"), "caf\xC3\xA9");
  EXPECT_EQ(AsUtf8("\x84\x94\x81\xE1"), "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F");
  // The last two bytes alone would be valid UTF-8. 0xC4 has no continuation byte after it, so all
  // three are read as code page 437.
  EXPECT_EQ(AsUtf8("\xC4\xCD\xB3"), "\xE2\x94\x80\xE2\x95\x90\xE2\x94\x82") << "box drawing";
  EXPECT_EQ(AsUtf8("caf\xC3\xA9"), "caf\xC3\xA9") << "UTF-8 stays";
  EXPECT_EQ(AsUtf8("plain"), "plain");
}

TEST(HeaderText, ACharacterSplitByTheFieldWidthIsDropped) {
  EXPECT_EQ(WithoutSplitCharacter("Gr\xC3\xBC\xC3"), "Gr\xC3\xBC");
  EXPECT_EQ(WithoutSplitCharacter("x\xE2\x82"), "x");
  EXPECT_EQ(WithoutSplitCharacter("x\xF0\x9F\x98"), "x");
  EXPECT_EQ(WithoutSplitCharacter("x\xE2\x82\xAC"), "x\xE2\x82\xAC") << "whole: kept";
  // The 0x82 earlier in the text already rules out UTF-8, so the final 0xC3 is a complete
  // character and not half of one.
  EXPECT_EQ(WithoutSplitCharacter("caf\x82 \xC3"), "caf\x82 \xC3") << "code page 437: kept";
  EXPECT_EQ(WithoutSplitCharacter("plain"), "plain");
}

TEST(HeaderText, HeaderSafe) {
  // Tab, CR and LF each become a blank and the ends are trimmed, so the value cannot start a
  // header line of its own.
  EXPECT_EQ(HeaderSafe("  a\tb\r\nInjected: x "), "a b  Injected: x");
  EXPECT_EQ(HeaderSafe(std::string("a\0b\x7F", 4)), "a b");
}

TEST(HeaderText, Mailboxes) {
  // A comma or a quote in the name calls for a quoted string with inner quotes escaped. Text
  // beyond ASCII becomes a base64 encoded word, and an empty name leaves the bare address.
  struct Case {
    std::string Name, Expected;
  } cases[] = {
      {"Jane Reader", "Jane Reader <jane@example.org>"},
      {"", "jane@example.org"},
      {"Reader, Jane", "\"Reader, Jane\" <jane@example.org>"},
      {"J. \"JR\" Reader", "\"J. \\\"JR\\\" Reader\" <jane@example.org>"},
      {"J\xC3\xBCrgen", "=?UTF-8?B?SsO8cmdlbg==?= <jane@example.org>"},
  };
  for (const Case& c : cases) EXPECT_EQ(MailboxValue(c.Name, "jane@example.org"), c.Expected) << c.Name;
}

TEST(HeaderText, UnstructuredValues) {
  EXPECT_EQ(UnstructuredValue("Hello"), "Hello");
  EXPECT_EQ(UnstructuredValue("Caf\xC3\xA9"), "=?UTF-8?B?Q2Fmw6k=?=");
  // Long 8-bit text: several words, none cutting a character in two.
  std::string long_text;
  // The 40 letters take 80 bytes. The first word holds 22 of them: 44 bytes, 60 base64 characters,
  // 72 with the frame. One more letter would make it 76, over the 75 that an encoded word may
  // have. The other 18 go into the second word.
  for (int i = 0; i < 40; ++i) long_text += "\xC3\xA9";
  std::string value = UnstructuredValue(long_text);
  EXPECT_EQ(value, "=?UTF-8?B?w6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6k=?= =?UTF-8?B?w6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOp?=");
}

TEST(HeaderText, FoldedHeaders) {
  EXPECT_EQ(FoldedHeader("Subject", "Short"), "Subject: Short");
  std::string words;
  for (int i = 0; i < 30; ++i) words += (i ? " " : "") + std::string("word") + std::to_string(i);
  std::string folded = FoldedHeader("Subject", words);
  std::size_t start = 0;
  while (start < folded.size()) {
    std::size_t end = folded.find('\n', start);
    if (end == std::string::npos) end = folded.size();
    EXPECT_LE(end - start, 78u);
    if (start > 0) {
      EXPECT_EQ(folded[start], ' ');
    }
    start = end + 1;
  }
  std::string unfolded = folded;
  // Folding only inserts a line feed before a blank that is already there, so removing the line
  // feeds must give back the original text.
  for (std::size_t at; (at = unfolded.find('\n')) != std::string::npos;) unfolded.erase(at, 1);
  EXPECT_EQ(unfolded, "Subject: " + words);
  std::string one_word(120, 'x');
  EXPECT_EQ(FoldedHeader("Subject", one_word), "Subject: " + one_word) << "a word longer than a line stays whole";
}

}  // namespace
