/*
 * Feeds single header lines to the classifier and checks which article field each one fills, how
 * values are cut and trimmed, and when the header ends. All results land in the global
 * ArticleFields record, which builds up from line to line until it is cleared, so each case clears
 * it first. Choosing a newsgroup also depends on the global conference table, which those tests
 * fill beforehand.
 */
#include <gtest/gtest.h>

#include <string>

#include "news/article_fields.h"
#include "setup/conference_table.h"
#include "support/conversion_fixture.h"

namespace {
struct FieldsTest : ::testing::Test {
  void SetUp() override { ResetConversionState(); }
};

// Lets a table case name its field as text. An unknown name yields "?", which differs from an
// empty field and so fails a comparison with one.
std::string FieldNamed(const std::string& name) {
  const ArticleFieldsRecord& f = ArticleFields;
  if (name == "From") return f.From.Str();
  if (name == "Subject") return f.Subject.Str();
  if (name == "Date") return f.Date.Str();
  if (name == "MessageId") return f.MessageId.Str();
  if (name == "ReplyTo") return f.ReplyTo.Str();
  if (name == "To") return f.To.Str();
  if (name == "NewsgroupsLine") return f.NewsgroupsLine.Str();
  if (name == "ReferencesLine") return f.ReferencesLine.Str();
  if (name == "Newsgroup") return f.Newsgroup.Str();
  if (name == "Lines") return std::to_string(f.Lines);
  return "?";
}

// Every captured value other than the one the case names stays empty.
void ExpectOnly(const std::string& name, const std::string& value, const std::string& line) {
  // An empty name matches no entry, so every field must then be empty. A Newsgroups line can't be
  // checked this way, because it fills two fields at once.
  for (const char* other : {"From", "Subject", "Date", "MessageId", "ReplyTo", "To", "NewsgroupsLine",
                            "ReferencesLine", "Newsgroup"}) {
    if (name == other) {
      EXPECT_EQ(FieldNamed(other), value) << line;
    } else {
      EXPECT_EQ(FieldNamed(other), "") << other << " from " << line;
    }
  }
  // Lines is a number and is compared apart from the texts; 0 means nothing was captured.
  if (name == "Lines") EXPECT_EQ(FieldNamed("Lines"), value) << line;
  else EXPECT_EQ(ArticleFields.Lines, 0) << line;
}
}  // namespace

// Keywords must match in exact case from the first character: "Message-Id:" and " Subject:"
// capture nothing. Values lose blanks and tabs at both ends, but References keeps the whole line,
// keyword and trailing blanks included.
TEST_F(FieldsTest, EachKeywordFillsItsFieldTrimmed) {
  struct Case {
    std::string line;
    const char* field;  // "" when nothing is captured
    std::string value;
  } cases[] = {
      {"From: jd@host.edu (John)", "From", "jd@host.edu (John)"},
      // Captured with or without "@": a bare name, a bang path, an empty comment.
      {"From: John Doe", "From", "John Doe"},
      {"From: raptor!rlove (Robert B. Love )", "From", "raptor!rlove (Robert B. Love )"},
      {"From:  ()", "From", "()"},
      {"From:", "", ""},
      {"From: \t ", "", ""},
      {"from: John Doe", "", ""},
      {"Subject:\tHello", "Subject", "Hello"},
      {"Subject:", "", ""},
      {"References: <a@b>  ", "ReferencesLine", "References: <a@b>  "},
      {"Message-ID:  <1@x> ", "MessageId", "<1@x>"},
      {"Message-Id: <1@x>", "", ""},
      {"message-id: <1@x>", "", ""},
      {"Date: \t 6 Jun 1995 \t", "Date", "6 Jun 1995"},
      {"Date:     ", "", ""},
      {"Reply-To: r@x", "ReplyTo", "r@x"},
      {"To: t@x", "To", "t@x"},
      {"Lines: 12", "Lines", "12"},
      {"Lines: none", "", ""},
      {"Subject : x", "", ""},
      {" Subject: x", "", ""},
      {"Subj", "", ""},
      {"Date:\r x", "Date", "\r x"},  // only blanks and tabs are trimmed
      {"From: @", "From", "@"},
      {"From:@", "From", "@"},
      // "From:" decides; the rest is its value, not another keyword.
      {"From: To: x", "From", "To: x"},
  };
  for (const Case& c : cases) {
    ClearArticleFields();
    ClassifyHeaderLine(c.line);
    ExpectOnly(c.field, c.value, c.line);
    // No single line can end the header, since that takes both From and Date first.
    EXPECT_FALSE(ArticleFields.HeaderEnd) << c.line;
  }
}

TEST_F(FieldsTest, ValuesAreCutToTheirWidthBeforeTrimming) {
  struct Case {
    std::string keyword;
    // Keyword and width add up to 254 in each case, such as 5 + 249 for "From:".
    std::size_t width;
    std::string (*get)();
  } cases[] = {
      {"From:", 249, [] { return ArticleFields.From.Str(); }},
      {"Subject:", 246, [] { return ArticleFields.Subject.Str(); }},
      {"Message-ID:", 243, [] { return ArticleFields.MessageId.Str(); }},
      {"Date:", 249, [] { return ArticleFields.Date.Str(); }},
      {"Reply-To:", 245, [] { return ArticleFields.ReplyTo.Str(); }},
      {"To:", 251, [] { return ArticleFields.To.Str(); }},
      {"Newsgroups:", 243, [] { return ArticleFields.Newsgroup.Str(); }},
  };
  for (const Case& c : cases) {
    // A 255-character line: the value ends at the 254th character.
    std::string value = std::string("@").append(c.width - 2, 'v').append("xy");
    std::string line = c.keyword + value;
    ASSERT_EQ(line.size(), 255u);
    ClearArticleFields();
    ClassifyHeaderLine(line);
    // The value is one character longer than the width, so the "x" stays and the "y" is dropped.
    EXPECT_EQ(c.get(), value.substr(0, c.width)) << c.keyword;
    // Blanks at the end of the cut part go; the text beyond the cut never counts.
    std::string spaced = std::string(c.keyword).append("@").append(c.width - 4, 'v').append("   z");
    ClearArticleFields();
    ClassifyHeaderLine(spaced);
    // The cut removes the "z" and leaves three blanks at the end, which trimming then takes.
    // Trimming first would have kept them, protected by the "z".
    EXPECT_EQ(c.get(), std::string("@").append(c.width - 4, 'v')) << c.keyword;
  }
  ClearArticleFields();
  // Only the first 128 characters of the value hold digits that count.
  ClassifyHeaderLine("Lines:" + std::string(125, ' ') + "1234");
  // 125 blanks and three digits fill the 128 characters, so the 4 is lost and 1234 becomes 123.
  EXPECT_EQ(ArticleFields.Lines, 123);
}

// A repeated keyword overwrites the value, and clearing also resets the number and both newsgroup
// fields.
TEST_F(FieldsTest, LaterLineReplacesEarlierAndClearEmptiesAll) {
  ClassifyHeaderLine("Subject: one");
  ClassifyHeaderLine("Subject: two");
  EXPECT_EQ(ArticleFields.Subject.View(), "two");
  ClassifyHeaderLine("Lines: 7");
  ClassifyHeaderLine("Newsgroups: a.b");
  ClearArticleFields();
  EXPECT_EQ(ArticleFields.Subject.View(), "");
  EXPECT_EQ(ArticleFields.Newsgroup.View(), "");
  EXPECT_EQ(ArticleFields.NewsgroupsLine.View(), "");
  EXPECT_EQ(ArticleFields.Lines, 0);
}

// The end needs a truly empty line and non-empty From and Date values, in either order. "Date:   "
// trims to nothing and doesn't count, and a line holding a blank or CR is not empty.
TEST_F(FieldsTest, EmptyLineEndsHeaderOnlyAfterFromAndDate) {
  struct Case {
    std::vector<std::string> lines;
    bool ends;
  } cases[] = {
      {{"From: a@b", "Date: x", ""}, true},
      {{"Date: x", "From: a@b", ""}, true},
      {{"From: a@b", ""}, false},
      {{"Date: x", ""}, false},
      {{"From: a@b", "Date:   ", ""}, false},
      {{"From: a@b", "Date: x", " "}, false},
      {{"From: a@b", "Date: x", "\r"}, false},
      {{"From: John", "Date: x", ""}, true},
      {{"From: a!b", "Date: x", ""}, true},
      {{"From:", "Date: x", ""}, false},
      {{"From: a@b", "Date: x"}, false},
  };
  for (const Case& c : cases) {
    ClearArticleFields();
    // Fields must build up over the lines of a case, so clearing happens before this loop and not
    // inside it.
    for (const std::string& line : c.lines) ClassifyHeaderLine(line);
    EXPECT_EQ(ArticleFields.HeaderEnd, c.ends) << c.lines.size() << " lines, last '" << c.lines.back() << "'";
  }
}

// The first listed name in the line's order wins, whatever the order in the table: with comp.b and
// comp.c listed, "comp.c,comp.b" gives comp.c. If none is listed, the first piece is taken, even
// an empty one. Pieces are trimmed, and letter case counts.
TEST_F(FieldsTest, NewsgroupChoice) {
  struct Case {
    std::vector<std::string> listed;
    std::string line;
    std::string chosen;
  } cases[] = {
      {{"comp.b"}, "Newsgroups: comp.a, comp.b", "comp.b"},
      {{}, "Newsgroups: comp.a, comp.b", "comp.a"},
      {{"comp.a"}, "Newsgroups: comp.a", "comp.a"},
      {{}, "Newsgroups: comp.a", "comp.a"},
      {{"comp.b"}, "Newsgroups: ,comp.b", "comp.b"},
      {{}, "Newsgroups: ,comp.b", ""},
      {{}, "Newsgroups:", ""},
      {{"comp.b", "comp.c"}, "Newsgroups: comp.a,,  ,comp.c,comp.b", "comp.c"},
      {{"comp.c"}, "Newsgroups:\tcomp.a ,\tcomp.c\t", "comp.c"},
      {{}, "Newsgroups:  comp.a ,comp.b", "comp.a"},
      // The whole rest counts on a line with a comma; the list is searched
      // from entry 1, so "electronic.mail" is never listed.
      {{}, "Newsgroups: electronic.mail,x", "electronic.mail"},
      {{"Comp.B"}, "Newsgroups: comp.a,comp.b", "comp.a"},
  };
  for (const Case& c : cases) {
    // Names from the previous case would otherwise still be listed and change the choice.
    ResetConferences();
    for (const std::string& name : c.listed) FindOrAddConference(name);
    ClearArticleFields();
    ClassifyHeaderLine(c.line);
    EXPECT_EQ(ArticleFields.Newsgroup.View(), c.chosen) << c.line;
    // The full line is kept with its keyword, whichever group was chosen.
    EXPECT_EQ(ArticleFields.NewsgroupsLine.View(), c.line);
  }
  // Choosing adds nothing to the table.
  ResetConferences();
  ClassifyHeaderLine("Newsgroups: x.y,z.w");
  // Neither unlisted name was entered, so looking up a group leaves the table as it was.
  EXPECT_EQ(ConferenceTable.HighestNumber, 0);
}

TEST_F(FieldsTest, ListedPieceBeyondTheWidthOfALineWithoutCommaStillCounts) {
  // The 243-character cut belongs to the line without a comma.
  std::string line = "Newsgroups: " + std::string(239, 'q') + ",g.h";
  ASSERT_EQ(line.size(), 255u);  // the "h" is the 244th character after the keyword
  FindOrAddConference("g.h");
  ClassifyHeaderLine(line);
  // A cut at 243 would leave "g.", which isn't listed, and the choice would fall back to the long
  // first piece.
  EXPECT_EQ(ArticleFields.Newsgroup.View(), "g.h");
}
