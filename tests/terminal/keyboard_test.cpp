#include <gtest/gtest.h>

#include <string>

#include "console/message_box.h"
#include "terminal/key_decoder.h"
#include "terminal/keyboard.h"
#include "support/stepping_clock.h"

namespace {
struct Keyboard : ::testing::Test {
  void SetUp() override {
    ResetKeyboardForTests();
    UseSteppingClock(12 * 3600000);
  }
  void TearDown() override {
    ResetKeyboardForTests();
    UseSystemClock();
  }
};
}  // namespace

TEST_F(Keyboard, TerminalSequencesGiveTheCodesOfReadKeyCode) {
  struct Case {
    const char* Input;
    int Code;  // extended keys: scan code + 142, mod 256
  } cases[] = {
      {"a", 'a'},           {"\r", 13},            {"\x7f", 8},           {"\x03", 3},
      {"\x1b[A", 214},      {"\x1bOA", 214},       {"\x1b[B", 222},       {"\x1b[C", 219},
      {"\x1b[D", 217},      {"\x1b[1;5A", 214},    {"\x1b[H", 213},       {"\x1b[1~", 213},
      {"\x1bOH", 213},      {"\x1b[7~", 213},      {"\x1b[F", 221},       {"\x1b[4~", 221},
      {"\x1b[8~", 221},     {"\x1b[5~", 215},      {"\x1b[6~", 223},      {"\x1b[2~", 224},
      {"\x1b[3~", 225},     {"\x1b[3;2~", 225},    {"\x1bOP", 201},       {"\x1bOQ", 202},
      {"\x1bOR", 203},      {"\x1bOS", 204},       {"\x1b[11~", 201},     {"\x1b[[A", 201},
      {"\x1b[[E", 205},     {"\x1b[15~", 205},     {"\x1b[17~", 206},     {"\x1b[18~", 207},
      {"\x1b[19~", 208},    {"\x1b[20~", 209},     {"\x1b[21~", 210},     {"\x1b[23~", 19},
      {"\x1b[24~", 20},     {"\x1b", 27},          {"\x1b[99~", 27},      {"\x1b[1;2P", 201},
  };
  for (const Case& c : cases) {
    ResetKeyboardForTests();
    InjectKeyInputForTests(c.Input);
    ASSERT_TRUE(KeyWaiting()) << c.Input + 1;
    EXPECT_EQ(ReadKeyCode(), c.Code) << c.Input + 1;
    EXPECT_FALSE(KeyWaiting()) << c.Input + 1;  // one key, wholly consumed
  }
}

TEST_F(Keyboard, KeysInARowAndSequencesCutShort) {
  InjectKeyInputForTests("\x1b[Ax\x1bq\x1b[");
  std::string codes;
  while (KeyWaiting()) codes += std::to_string(ReadKeyCode()) + " ";
  // Alt-q arrives as Escape then q; an unfinished sequence is Escape and its rest.
  EXPECT_EQ(codes, "214 120 27 113 27 91 ");
}

TEST_F(Keyboard, DecoderWaitsForTheRestOfASequence) {
  EXPECT_EQ(DecodeKey("\x1b", true).Consumed, 0);
  EXPECT_EQ(DecodeKey("\x1b[1", true).Consumed, 0);
  EXPECT_EQ(DecodeKey("\x1bO", true).Consumed, 0);
  DecodedKey lone = DecodeKey("\x1b", false);
  EXPECT_EQ(lone.Consumed, 1);
  EXPECT_EQ(lone.Codes[0], 27);
  DecodedKey up = DecodeKey("\x1b[Ax", true);
  EXPECT_EQ(up.Consumed, 3);
  EXPECT_EQ(up.Count, 2);
  EXPECT_EQ(up.Codes[1], 72);
}

TEST_F(Keyboard, NoKeyMeansTheWaitRunsOutWithoutSpinning) {
  EXPECT_EQ(WaitKeyOrTimeout(200), 255);
  // Every pass gives up two time slices of 10 ms.
  EXPECT_GE(TestClock.SleptMs, 200);
  EXPECT_LE(TestClock.Sleeps, 22);
}
