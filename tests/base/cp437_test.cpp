#include <gtest/gtest.h>

#include <string>

#include "base/cp437.h"

namespace {

// The screen shows a glyph for every byte; text keeps its control codes.
TEST(Cp437, GlyphsOfTheScreenAndCharactersOfText) {
  struct Case {
    unsigned char Byte;
    const char* Glyph;
  } cases[] = {
      {0x00, " "},          {0x01, "\u263A"}, {0x0D, "\u266A"}, {0x1F, "\u25BC"}, {' ', " "},
      {'A', "A"},           {0x7E, "~"},      {0x7F, "\u2302"}, {0x80, "\u00C7"}, {0x82, "\u00E9"},
      {0xB0, "\u2591"},     {0xE1, "\u00DF"}, {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437Glyph(c.Byte), c.Glyph) << int(c.Byte);
  EXPECT_EQ(Cp437ToUtf8(std::string("caf\x82\t\x01\x7F\r\n", 9)), "caf\u00E9\t\x01\x7F\r\n");
  EXPECT_EQ(Cp437ToUtf8(""), "");
  std::string every;
  for (int b = 128; b < 256; ++b) every += static_cast<char>(b);
  std::string utf8 = Cp437ToUtf8(every);
  EXPECT_EQ(utf8.find('?'), std::string::npos) << "every byte has its character";
}

}  // namespace
