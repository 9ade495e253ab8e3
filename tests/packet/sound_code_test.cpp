/*
 * Checks SoundCode, which keeps the first character in upper case and adds four digits for the
 * later consonants, filled up with zeros. Neighbouring equal digits count once, but the first
 * letter's own digit does not merge: "Pfister" gives P1236, with F as 1.
 */
#include <gtest/gtest.h>

#include <string>

#include "packet/sound_code.h"

TEST(SoundCode, WorkedExamplesAndEdges) {
  struct Case {
    std::string name, code;
  } cases[] = {
      {"TANNER", "T5600"},   {"Jackson", "J2500"},  {"LLOYD", "L4300"},     {"Pfister", "P1236"},
      {"Ashcroft", "A2261"}, {"O'Neil", "O5400"},   {"Lee", "L0000"},       {"ab", "A1000"},
      {"7-Eleven", "74150"}, {"", "00000"},         {"x", "X0000"},         {" Smith", " 2530"},
      {"O'NEIL", "O5400"},   {"ONEIL", "O5400"},    {"John Smith", "J5253"}, {"JON SMITH", "J5253"},
      {"ALL", "A4000"},      {"Bobby", "B1000"},    {"Ehwae", "E0000"},     {"Tymczak", "T5220"},
      // H and W separate equal digits just as vowels do.
      {"Schwartz", "S2632"}, {"Bhbwb", "B1100"},
      // Bytes above 127 are skipped, not letters.
      {std::string("K\xe4ss\xe9r"), "K2600"},
  };
  for (const Case& c : cases) EXPECT_EQ(SoundCode(c.name), c.code) << "[" << c.name << "]";
}

TEST(SoundCode, FixedFieldPaddingDoesNotChangeTheCode) {
  std::string field = "JON SMITH";
  field.resize(25, ' ');
  EXPECT_EQ(SoundCode(field), "J5253");
  // The explicit length keeps the four zero bytes, which a plain C string would lose.
  std::string zeros("JON SMITH\0\0\0\0", 13);
  EXPECT_EQ(SoundCode(zeros), "J5253");
}

TEST(SoundCode, OnlyTheFirst255CharactersCount) {
  // "A" and 254 vowels make 255 characters, so BCD falls outside. Below, 252 + 3 is exactly 255
  // and B, C, D give 1, 2, 3.
  std::string name = "A" + std::string(254, 'e') + "BCD";
  EXPECT_EQ(SoundCode(name), "A0000");
  EXPECT_EQ(SoundCode(name.substr(0, 252) + "BCD"), "A1230");
}
