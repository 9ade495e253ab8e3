#include <gtest/gtest.h>

#include <cstdint>

#include "base/numbers.h"

namespace {

// Digits alone, up to the largest 32-bit value; anything else leaves the
// value as it was.
TEST(DecimalValue, ReadsDigitsAloneWithinThirtyTwoBits) {
  struct Case {
    const char* Text;
    bool Read;
    std::uint32_t Value;
  } cases[] = {
      {"0", true, 0},
      {"7", true, 7},
      {"000000123", true, 123},
      {"4294967295", true, 4294967295u},
      {"4294967296", false, 0},
      {"99999999999999999999", false, 0},
      {"", false, 0},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"+1", false, 0},
      {"-1", false, 0},
      {"1a", false, 0},
      {"0x1", false, 0},
  };
  for (const Case& c : cases) {
    std::uint32_t value = 55;
    EXPECT_EQ(DecimalValue(c.Text, value), c.Read) << '"' << c.Text << '"';
    EXPECT_EQ(value, c.Read ? c.Value : 55u) << '"' << c.Text << '"';
  }
}

}  // namespace
