#include <gtest/gtest.h>

#include <cstdint>

#include "packet/index_builder.h"
#include "packet/ndx_record.h"
#include "support/packet_fixture.h"

TEST(LongToMsbin, WorkedExamples) {
  // The last byte is the exponent, 0x81 for 1; the third holds the sign in its top bit and the
  // fraction's high bits below it. 100 is 1.5625 * 2^6: exponent 0x81 + 6 = 0x87, fraction 0.5625
  // * 128 = 0x48.
  struct Case {
    std::int32_t value;
    MsbinBytes bytes;
  } cases[] = {
      {0, {0, 0, 0, 0}},          {1, {0, 0, 0, 0x81}},          {2, {0, 0, 0, 0x82}},
      {3, {0, 0, 0x40, 0x82}},    {5, {0, 0, 0x20, 0x83}},       {100, {0, 0, 0x48, 0x87}},
      {1000, {0, 0, 0x7A, 0x8A}}, {65535, {0, 0xFF, 0x7F, 0x90}}, {65536, {0, 0, 0, 0x91}},
      {-1, {0, 0, 0x80, 0x81}},
      // Above 2^24 the lowest bit is dropped.
      {(1 << 24) + 1, {0, 0, 0, 0x99}},
  };
  for (const Case& c : cases) EXPECT_EQ(LongToMsbin(c.value), c.bytes) << c.value;
}

TEST(LongToMsbin, ReadsBackExactlyUpTo2To24) {
  auto check = [](std::int32_t n) {
    MsbinBytes b = LongToMsbin(n);
    ASSERT_EQ(MsbinValue(b.data()), static_cast<double>(n)) << n;
  };
  // Every number of the small exponents, then a stride that lands on every
  // exponent up to 2^24, and both ends of each exponent.
  for (std::int32_t n = 1; n <= 65536; ++n) check(n);
  for (std::int32_t n = 65537; n <= (1 << 24); n += 4099) check(n);
  for (int k = 0; k <= 24; ++k) {
    check(1 << k);
    // 2^24 + 1 needs 25 bits and would lose its lowest one, so the last round checks 2^24 again.
    check((1 << k) + (k < 24 ? 1 : 0));
    if (k > 0) check((1 << k) - 1);
  }
}

TEST(NdxNames, ConferenceFileNames) {
  struct NameCase {
    std::uint32_t conference;
    const char* name;
  } names[] = {{0, "000.NDX"}, {7, "007.NDX"}, {42, "042.NDX"}, {300, "300.NDX"}, {1234, "1234.NDX"}, {65535, "65535.NDX"}};
  for (const NameCase& c : names) EXPECT_EQ(NdxFileName(c.conference), c.name);
}
