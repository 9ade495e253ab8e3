#include <gtest/gtest.h>

#include <string>

#include "reply/quoted_printable.h"

namespace {

TEST(QuotedPrintable, BytesThatNeedItAreEncoded) {
  struct Case {
    const char* Name;
    std::string Text, Encoded;
  } cases[] = {
      {"plain text stays", "Hello, world.\n", "Hello, world.\n"},
      {"the escape byte itself", "a=b\n", "a=3Db\n"},
      {"8-bit bytes", "Gr\xC3\xBC\xC3\x9F" "e\n", "Gr=C3=BC=C3=9Fe\n"},
      {"a blank or tab inside a line stays", "a b\tc\n", "a b\tc\n"},
      {"a blank at the end of a line", "end \n", "end=20\n"},
      {"a tab at the end of a line", "end\t\n", "end=09\n"},
      {"empty lines stay", "\n\nx\n", "\n\nx\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(QuotedPrintable(c.Text), c.Encoded);
  }
}

// Undoes the encoding, for the round trip below.
std::string Decoded(const std::string& encoded) {
  std::string out;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != '=') {
      out += encoded[i];
    } else if (encoded[i + 1] == '\n') {
      ++i;
    } else {
      out += static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
      i += 2;
    }
  }
  return out;
}

TEST(QuotedPrintable, LongLinesAreCutBySoftBreaksWithin76Columns) {
  for (const std::string& line : {std::string(2000, 'x'), std::string(999, '='), std::string(1500, ' ') + "x",
                                  std::string(500, '\xC3') + std::string(500, 'y') + " "}) {
    std::string text = line + "\nshort\n";
    std::string encoded = QuotedPrintable(text);
    std::size_t at = 0;
    while (at < encoded.size()) {
      std::size_t end = encoded.find('\n', at);
      EXPECT_LE(end - at, 76u) << encoded.substr(at, end - at);
      at = end + 1;
    }
    EXPECT_EQ(Decoded(encoded), text);
  }
}

}  // namespace
