// A /QWKE packet of the corpus and of articles made for it, in MultiMail on
// a UTF-8 terminal under luit (Latin-1 to the program, as MultiMail's
// narrow curses needs): once a letter was opened, the letter list shows its
// whole subject and sender, and the letter shows the decoded text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/corpus.h"
#include "support/multimail_areas.h"
#include "support/multimail_session.h"
#include "support/qwk_packet_reader.h"
#include "support/scratch.h"
#include "support/shell_run.h"

namespace fs = std::filesystem;

namespace {
const char* const Luit = "luit -encoding ISO-8859-1";

// The subject MultiMail lists: the whole one of the leading line, without
// its "Re: ".
std::string ListedSubject(const UnpackedMessage& m) {
  std::string subject = m.Subject;
  for (const std::string& line : m.Lines) {
    if (line.rfind("Subject: ", 0) == 0) subject = line.substr(9);
    break;
  }
  if (subject.rfind("Re: ", 0) == 0) subject = subject.substr(4);
  return subject;
}

}  // namespace

TEST(MultiMailQwke, LetterListsShowWholeSubjectsAndLettersTheDecodedText) {
  const Budget budget;
  if (CorpusDirectory().empty()) GTEST_SKIP() << "the article corpus is not under " << ZT_SHARED_DIR;
  if (std::string missing = MultiMailMissing(); !missing.empty()) GTEST_SKIP() << missing;
  if (RunShell("command -v luit").ExitCode != 0) GTEST_SKIP() << "luit is not installed";
  ScratchDir tree;
  for (const char* dir : {"zt", "work", "out", "unpacked"}) fs::create_directory(tree / dir);
  ASSERT_EQ(MakeCorpusSpool(tree / "spool"), "");
  fs::copy_file(ZT_SOURCE_DIR "/tests/data/qwke/made.txt", tree / "spool/zz_made.txt");
  WriteFileBytes(tree / "zt/HOMEBBS.CFG", "Home BBS\nSpringfield\n555-0100\nHOMEBBS\nJohn Doe\n" + (tree / "spool") +
                                              "/\n" + (tree / "work") + "/\n" + (tree / "out") + "/\n\n\n" +
                                              ZT_QWKZIP_BINARY "\n\n");
  WriteFileBytes(tree / "zt/HOMEBBS.LST", "rec.autos\nde.test\nfr.test\n");
  ShellResult run = RunShell("cd " + ShellQuote(tree.Path) + " && timeout 20 " ZT_BINARY " zt/HOMEBBS /in /index /qwke");
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  std::string packet = tree / "out/HOMEBBS.QWK";
  ASSERT_EQ(RunShell("unzip -q " + ShellQuote(packet) + " -d " + ShellQuote(tree / "unpacked")).ExitCode, 0);
  std::vector<UnpackedMessage> messages = ReadPacketMessages(tree / "unpacked/MESSAGES.DAT");

  MultiMailSession mm;
  StartMultiMail(mm, packet, {}, Luit, 200);
  ASSERT_EQ(mm.Error, "");
  MultiMailSteps steps{mm, budget, ""};
  struct Area {
    int Conference;
    const char* Name;
    int Opened;
  };
  const Area areas[] = {{1, "rec.autos", 12}, {2, "de.test", 2}, {3, "fr.test", 4}};
  int long_subjects = 0;
  std::string made_list;
  for (const Area& area : areas) {
    OpenLettersOfArea(steps, area.Conference, area.Name, area.Opened);
    ASSERT_EQ(steps.Error, "");
    std::string screen = MultiMailScreen(mm);
    if (area.Conference == 2) made_list = screen;
    int seen = 0;
    for (const UnpackedMessage& m : messages) {
      if (m.Conference != area.Conference || seen++ >= area.Opened) continue;
      // The subject column holds 89 characters in 200 columns.
      std::string subject = ListedSubject(m).substr(0, 71);
      if (subject.size() > 25) ++long_subjects;
      EXPECT_NE(screen.find(Utf8FromLatin1(subject)), std::string::npos) << area.Name << ": " << subject << "\n" << screen;
    }
  }
  EXPECT_GT(long_subjects, 5);
  // A sender longer than the header's field, whole in the list.
  EXPECT_NE(made_list.find("Alexandra Konstantinopoulou-Wetherington"), std::string::npos) << made_list;

  OpenLetter(steps, 2, "de.test", 0);
  ASSERT_EQ(steps.Error, "");
  std::string letter = MultiMailScreen(mm);
  EXPECT_NE(letter.find("Subj: Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln -- ein sehr langer Betreff mit Umlauten"),
            std::string::npos)
      << letter;
  EXPECT_NE(letter.find("From: J\xC3\xBCrgen M\xC3\xBCller"), std::string::npos) << letter;
  EXPECT_NE(letter.find("Gr\xC3\xBC\xC3\x9F" "e -- \"Zitat\" ... 5 EUR [U+2603]"), std::string::npos) << letter;
  OpenLetter(steps, 3, "fr.test", 0);
  ASSERT_EQ(steps.Error, "");
  letter = MultiMailScreen(mm);
  EXPECT_NE(letter.find("\xC3\x87" "a co\xC3\xBBte 10 EUR - \"bien\"..."), std::string::npos) << letter;
  EXPECT_NE(letter.find("From: Fran\xC3\xA7ois P\xC3\xA9rez"), std::string::npos) << letter;
}
