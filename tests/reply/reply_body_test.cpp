/*
 * Checks SplitReplyBody, which cuts a reply's body into lines and takes leading To, From and
 * Subject lines out of it. Each case gives the raw body, the lines that should remain and the
 * three field values, empty where no such field was found.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reply/reply_body.h"

namespace {

// Kept as a separate string because a hex escape runs on over following hex digits: "\xE3"
// directly before "a" in one literal would be read as a single number.
const std::string E = "\xE3";

struct BodyCase {
  const char* Name;
  std::string Body;
  std::vector<std::string> Lines;
  std::string To, From, Subject;
};

TEST(ReplyBody, LinesFieldsAndTheEnd) {
  // Only the first empty line after the fields is dropped: "From: Jane" with two empty lines
  // before "text" leaves one empty line and "text". Bodies with zero bytes are given an explicit
  // length, since a C string would end at the first one.
  const BodyCase cases[] = {
      {"byte 227 ends each line", "one" + E + "two" + E, {"one", "two"}, "", "", ""},
      {"the fill of the last block goes", "one" + E + std::string(100, ' '), {"one"}, "", "", ""},
      {"a last line without terminator", "one" + E + "two" + std::string(5, ' '), {"one", "two"}, "", "", ""},
      {"LF and CR LF end lines as well", "a\nb\r\nc" + E, {"a", "b", "c"}, "", "", ""},
      {"a CR alone and NULs are dropped", std::string("a\rb\0c", 5) + E, {"abc"}, "", "", ""},
      {"trailing empty and blank lines go", "a" + E + E + "  " + E + E, {"a"}, "", "", ""},
      {"blanks within and at the end of a line stay", " a  b " + E + "-- " + E + "sig" + E,
       {" a  b ", "-- ", "sig"}, "", "", ""},
      {"leading empty lines stay", E + "a" + E, {"", "a"}, "", "", ""},
      {"leading fields leave the body", "To: x@y.example" + E + "Subject: Long one" + E + "text" + E, {"text"},
       "x@y.example", "", "Long one"},
      {"the empty line after them goes too", "From: Jane" + E + E + E + "text" + E, {"", "text"}, "", "Jane",
       ""},
      {"fields in any letter case", "SUBJECT: Loud" + E + "to: a@b.example" + E + "text" + E, {"text"},
       "a@b.example", "", "Loud"},
      {"a field after the text stays text", "text" + E + "To: a@b.example" + E, {"text", "To: a@b.example"}, "",
       "", ""},
      {"a keyword without its blank is text", "To:a@b.example" + E, {"To:a@b.example"}, "", "", ""},
      {"only fields: an empty body", "Subject: Just this" + E, {}, "", "", "Just this"},
      {"empty body", std::string(128, ' '), {}, "", "", ""},
  };
  for (const BodyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ReplyText t = SplitReplyBody(c.Body);
    EXPECT_EQ(t.Lines, c.Lines);
    EXPECT_EQ(t.ToLine, c.To);
    EXPECT_EQ(t.FromLine, c.From);
    EXPECT_EQ(t.SubjectLine, c.Subject);
  }
}

}  // namespace
