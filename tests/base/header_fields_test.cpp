#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/header_fields.h"

namespace {

// Each field as "Name|Value|Folded", then "rest=" and what follows the header.
std::vector<std::string> Walked(std::string_view text) {
  std::vector<std::string> out;
  HeaderField f;
  while (TakeHeaderField(text, f))
    out.push_back(std::string(f.Name) + "|" + std::string(f.Value) + "|" + std::string(f.Folded));
  out.push_back("rest=" + std::string(text));
  return out;
}

}  // namespace

TEST(HeaderFields, WalksLinesFoldingAndTheEnd) {
  struct Case {
    const char* Name;
    std::string Text;
    std::vector<std::string> Fields;
  } cases[] = {
      {"lf", "From: a\nSubject: b\n\nbody\n", {"From| a|", "Subject| b|", "rest=body\n"}},
      {"cr lf", "From: a\r\nSubject: b\r\n\r\nbody\r\n", {"From| a|", "Subject| b|", "rest=body\r\n"}},
      {"folded", "Subject: a\n b\n\tc\nTo: d\n\n", {"Subject| a| b\n\tc\n", "To| d|", "rest="}},
      {"folded cr lf", "Subject: a\r\n b\r\n\r\nx", {"Subject| a| b\r\n", "rest=x"}},
      {"no blank line", "From: a\nTo: b", {"From| a|", "To| b|", "rest="}},
      {"folded at the end", "From: a\n b", {"From| a| b", "rest="}},
      {"empty values", "X-A:\nX-B: \n\n", {"X-A||", "X-B| |", "rest="}},
      {"no colon", "no colon here\nTo: b\n\n", {"||", "To| b|", "rest="}},
      {"blank in the name", "Sub ject: a\n\n", {"||", "rest="}},
      {"colon first", ": a\n\n", {"||", "rest="}},
      {"first line folded", " lead: x\nTo: b\n\n", {"||", "To| b|", "rest="}},
      {"second colon kept", "Date: 12:30\n\n", {"Date| 12:30|", "rest="}},
      {"empty text", "", {"rest="}},
      {"header empty", "\nbody", {"rest=body"}},
      {"header empty cr lf", "\r\nbody", {"rest=body"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Walked(c.Text), c.Fields) << c.Name;
}

TEST(HeaderFields, FirstLineIsKeptWhole) {
  std::string_view text = "no colon\r\n";
  HeaderField f;
  ASSERT_TRUE(TakeHeaderField(text, f));
  EXPECT_EQ(f.Line, "no colon");
  EXPECT_TRUE(f.Name.empty());
}

TEST(HeaderFields, NamesMatchIgnoringCaseOnly) {
  struct Case {
    const char* Text;
    const char* Name;
    bool Is;
  } cases[] = {
      {"message-id: <a@b>", "Message-ID", true}, {"MESSAGE-ID: <a@b>", "message-id", true},
      {"Message-IDs: <a@b>", "Message-ID", false}, {"Message-I: <a@b>", "Message-ID", false},
      {"no colon", "", false},                     {"Message-ID <a@b>", "Message-ID", false},
  };
  for (const Case& c : cases) {
    std::string_view text = c.Text;
    HeaderField f;
    ASSERT_TRUE(TakeHeaderField(text, f)) << c.Text;
    EXPECT_EQ(FieldIs(f, c.Name), c.Is) << c.Text;
  }
}

TEST(HeaderFields, UnfoldedValueJoinsWithoutLineEnds) {
  struct Case {
    std::string Text;
    std::string Value;
  } cases[] = {
      {"Subject: a\n b\n\tc\n\n", " a b\tc"},
      {"Subject: a\r\n b\r\n\r\n", " a b"},
      {"Subject:\n b", " b"},
      {"Subject: a\n", " a"},
  };
  for (const Case& c : cases) {
    std::string_view text = c.Text;
    HeaderField f;
    ASSERT_TRUE(TakeHeaderField(text, f)) << c.Text;
    EXPECT_EQ(UnfoldedValue(f), c.Value) << c.Text;
  }
}
