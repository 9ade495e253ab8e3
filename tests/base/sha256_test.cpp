/*
 * Checks the one-shot digest against fixed hex strings, then uses that call as the reference for
 * the begin, add, end sequence fed with the same text in two pieces.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/sha256.h"

namespace {

TEST(Sha256, KnownDigests) {
  struct Case {
    std::string Input, Hex;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
      {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sha256Hex(c.Input), c.Hex) << c.Input.size() << " bytes";
}

TEST(Sha256, PiecesGiveTheDigestOfTheWhole) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += static_cast<char>(i * 7);
  // SHA-256 works in 64-byte blocks and pads with a length field, so 55 bytes still pad within one
  // block and 56 need a second. Cut 0 makes the first piece empty.
  for (std::size_t cut : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 200u}) {
    Sha256State s;
    Sha256Begin(s);
    Sha256Add(s, text.substr(0, cut));
    Sha256Add(s, text.substr(cut));
    EXPECT_EQ(HexOf(Sha256End(s)), Sha256Hex(text)) << cut;
  }
}

}  // namespace
