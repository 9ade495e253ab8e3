// The conference list edited line by line: the order, the other lines and
// their line ends stay.
#include <gtest/gtest.h>

#include <string>

#include "sync/group_list_edit.h"

TEST(GroupListEdit, RemovesAndAddsKeepingEverythingElse) {
  struct Case {
    const char* what;
    std::string text;
    bool add;
    std::string group;
    bool changed;
    std::string after;
  };
  const Case cases[] = {
      {"drop from the middle", "sci.space\ncomp.graphics\nrec.autos\n", false, "comp.graphics", true,
       "sci.space\nrec.autos\n"},
      {"drop a name written with blanks and CR LF", "a\r\n  b  \r\nc\r\n", false, "b", true, "a\r\nc\r\n"},
      {"drop every line naming it", "b\na\nb\n", false, "b", true, "a\n"},
      {"drop the last line without an end", "a\nb", false, "b", true, "a\n"},
      {"drop a name not there", "a\nb\n", false, "c", false, "a\nb\n"},
      {"drop compares 60 characters", std::string(60, 'x') + "1\n", false, std::string(60, 'x') + "2", true, ""},
      {"add at the end", "a\n\nb\n", true, "c", true, "a\n\nb\nc\n"},
      {"add in the list's line ends", "a\r\nb\r\n", true, "c", true, "a\r\nb\r\nc\r\n"},
      {"add after a last line without an end", "a", true, "c", true, "a\nc\n"},
      {"add to an empty list", "", true, " c ", true, "c\n"},
      {"add a name there already", "a\n c\n", true, "c", false, "a\n c\n"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    bool changed = c.add ? AddToList(text, c.group) : RemoveFromList(text, c.group);
    EXPECT_EQ(changed, c.changed) << c.what;
    EXPECT_EQ(text, c.after) << c.what;
  }
  EXPECT_TRUE(ListHolds("a\r\n b \r\n", "b"));
  EXPECT_FALSE(ListHolds("a\nbb\n", "b"));
}
