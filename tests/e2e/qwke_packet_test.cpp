// `zt CONFIG /in /index /qwke` on articles made for it: the long fields on
// leading lines, the decoded text in Latin-1, TOREADER.EXT with the dropped
// groups and DOOR.ID; the same spool without /qwke gives a packet without
// any of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/qwk_packet_reader.h"
#include "support/scratch.h"
#include "support/shell_run.h"

namespace fs = std::filesystem;

namespace {
struct QwkeTree {
  ScratchDir Root;
  QwkeTree() {
    for (const char* dir : {"zt", "spool", "work", "out"}) fs::create_directory(Root / dir);
    fs::copy_file(ZT_SOURCE_DIR "/tests/data/qwke/made.txt", Root / "spool/made.txt");
    WriteFileBytes(Root / "zt/HOMEBBS.CFG", "Home BBS\nSpringfield\n555-0100\nHOMEBBS\nJohn Doe\n" + (Root / "spool") +
                                                "/\n" + (Root / "work") + "/\n" + (Root / "out") + "/\n\n\n" +
                                                ZT_QWKZIP_BINARY "\n\n");
    WriteFileBytes(Root / "zt/HOMEBBS.LST", "de.test\nfr.test\n");
  }
  // The run's files, unpacked into a directory of their own.
  std::string Run(const std::string& words, const std::string& into) {
    ShellResult run = RunShell("cd " + ShellQuote(Root.Path) + " && timeout 20 " ZT_BINARY " zt/HOMEBBS " + words);
    EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    EXPECT_TRUE(fs::is_empty(Root / "work"));
    std::string dir = Root / into;
    fs::create_directory(dir);
    ShellResult unzip = RunShell("unzip -q " + ShellQuote(Root / "out/HOMEBBS.QWK") + " -d " + ShellQuote(dir));
    EXPECT_EQ(unzip.ExitCode, 0) << unzip.Err;
    return dir;
  }
};

const UnpackedMessage* WithSubjectField(const std::vector<UnpackedMessage>& messages, const std::string& subject) {
  auto found = std::find_if(messages.begin(), messages.end(),
                            [&](const UnpackedMessage& m) { return m.Subject == subject; });
  return found == messages.end() ? nullptr : &*found;
}

bool HasLine(const UnpackedMessage& m, const std::string& line) {
  return std::find(m.Lines.begin(), m.Lines.end(), line) != m.Lines.end();
}
}  // namespace

TEST(QwkePacket, LongFieldsLeadTheBodyAndTheTextIsDecodedIntoLatin1) {
  QwkeTree t;
  WriteFileBytes(t.Root / "zt/HOMEBBS.DRP", "misc.dropped\nde.test\n");
  std::string dir = t.Run("/in /index /QwKe", "qwke");
  std::vector<UnpackedMessage> messages = ReadPacketMessages(dir + "/MESSAGES.DAT");
  ASSERT_EQ(messages.size(), 6u);

  // Subject and sender decoded; the header keeps 25 characters, the whole
  // subject leads the body, and the header copies follow.
  const UnpackedMessage* m = WithSubjectField(messages, "Gr\xFC\xDF" "e aus K\xF6ln -- ein seh");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->From, "J\xFCrgen M\xFCller");
  ASSERT_GE(m->Lines.size(), 3u);
  EXPECT_EQ(m->Lines[0], "Subject: Gr\xFC\xDF" "e aus K\xF6ln -- ein sehr langer Betreff mit Umlauten");
  EXPECT_EQ(m->Lines[1], "Date: Mon, 4 Jan 2027 10:00:00 +0000");
  EXPECT_TRUE(HasLine(*m, "From: J\xFCrgen M\xFCller <jm@example.org>"));
  EXPECT_TRUE(HasLine(*m, "Gr\xFC\xDF" "e -- \"Zitat\" ... 5 EUR [U+2603]"));

  struct Shown {
    const char* subject;
    const char* from;
    const char* line;
  };
  const Shown shown[] = {
      {"Windows-1252 in base64", "Fran\xE7ois P\xE9rez", "\xC7" "a co\xFBte 10 EUR - \"bien\"..."},
      {"Latin-1 8bit", "Plain Latin", "D\xE9j\xE0 vu, na\xEFve caf\xE9"},
      {"UTF-8 without MIME", "Unlabelled UTF-8", "Cr\xE8me br\xFBl\xE9" "e"},
      {"Multipart with a picture", "Multi Part", "Hallo Welt - sch\xF6n."},
  };
  for (const Shown& s : shown) {
    const UnpackedMessage* found = WithSubjectField(messages, s.subject);
    ASSERT_NE(found, nullptr) << s.subject;
    EXPECT_EQ(found->From, s.from);
    EXPECT_TRUE(HasLine(*found, s.line)) << s.subject;
    EXPECT_NE(found->Lines[0].rfind("Date: ", 0), std::string::npos) << "no leading line for short fields";
  }
  const UnpackedMessage* multipart = WithSubjectField(messages, "Multipart with a picture");
  EXPECT_TRUE(HasLine(*multipart, "[Attachment: image/png \"bild.png\", 204 bytes]"));
  EXPECT_FALSE(HasLine(*multipart, "This is a MIME message."));

  // Each long field on its line, cut at MultiMail's 71 characters.
  const UnpackedMessage* wordy = WithSubjectField(messages, "A subject line that goes");
  ASSERT_NE(wordy, nullptr);
  EXPECT_EQ(wordy->From, "Alexandra Konstantinopoul");
  EXPECT_EQ(wordy->To, "Bartholomew Featherstoneh");
  ASSERT_GE(wordy->Lines.size(), 3u);
  EXPECT_EQ(wordy->Lines[0], "Subject: A subject line that goes on and on well past what MultiMail keeps of it");
  EXPECT_EQ(wordy->Lines[1], "From: Alexandra Konstantinopoulou-Wetherington");
  EXPECT_EQ(wordy->Lines[2], "To: Bartholomew Featherstonehaugh-Smythe");
  EXPECT_TRUE(HasLine(*wordy, "Subject: A subject line that goes on and on well past what MultiMail keeps of it, "
                              "to its end"));

  // Every conference flagged; a dropped group that is listed stays
  // subscribed, one that is not is listed without its "a".
  std::vector<UnpackedConference> conferences = ReadPacketConferences(dir + "/CONTROL.DAT");
  ASSERT_EQ(conferences.size(), 4u);
  EXPECT_EQ(conferences[3].Name, "misc.dropped");
  EXPECT_EQ(ReadFileBytes(dir + "/TOREADER.EXT"), "AREA 0 aI\r\nAREA 1 aU\r\nAREA 2 aU\r\nAREA 3 U\r\n");
  EXPECT_EQ(ReadFileBytes(dir + "/DOOR.ID"),
            "DOOR = ZT\r\nVERSION = 1.01\r\nSYSTEM = ZT for Linux\r\nCONTROLNAME = ZT\r\nCONTROLTYPE = ADD\r\n"
            "CONTROLTYPE = DROP\r\nMIXEDCASE = YES\r\n");
}

TEST(QwkePacket, WithoutTheWordThePacketIsPlainQwk) {
  QwkeTree t;
  WriteFileBytes(t.Root / "zt/HOMEBBS.DRP", "misc.dropped\n");
  std::string dir = t.Run("/in /index", "plain");
  EXPECT_FALSE(fs::exists(dir + "/TOREADER.EXT"));
  EXPECT_FALSE(fs::exists(dir + "/DOOR.ID"));
  EXPECT_EQ(ReadPacketConferences(dir + "/CONTROL.DAT").size(), 3u);  // no dropped group
  std::vector<UnpackedMessage> messages = ReadPacketMessages(dir + "/MESSAGES.DAT");
  ASSERT_EQ(messages.size(), 6u);
  EXPECT_EQ(messages[0].Subject, "=?UTF-8?Q?Gr=C3=BC=C3=9Fe");
  EXPECT_EQ(messages[0].Lines[0], "Date: Mon, 4 Jan 2027 10:00:00 +0000");
  EXPECT_TRUE(HasLine(messages[2], "D\xE9j\xE0 vu, na\xEFve caf\xE9"));
  EXPECT_TRUE(HasLine(messages[3], "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e"));  // the bytes as they came
}

// The spool's reader cuts lines at 255 bytes: the pieces of a long UTF-8
// line are joined again before decoding, or the cut through a character
// would leave the whole body undecoded; a piece of a long line that looks
// like a separator separates nothing.
TEST(QwkePacket, ALongLineIsDecodedWholeAndItsPiecesSeparateNothing) {
  QwkeTree t;
  std::string e_acute = "\xC3\xA9";
  std::string line;
  for (int i = 0; i < 300; ++i) line += e_acute;
  std::string forged = std::string(255, 'x') + "From a@b.c Fri Jan  1 10:00:00 2027";
  WriteFileBytes(t.Root / "spool/made.txt",
                 "From news Mon Jan  4 10:00:00 2027\nFrom: a@example.org\nNewsgroups: de.test\nSubject: long\n"
                 "Date: Mon, 4 Jan 2027 10:00:00 +0000\n\n" + line + "\n" + forged + "\nlast line\n");
  std::string dir = t.Run("/in /qwke", "qwke");
  std::vector<UnpackedMessage> messages = ReadPacketMessages(dir + "/MESSAGES.DAT");
  ASSERT_EQ(messages.size(), 1u);
  const UnpackedMessage& m = messages[0];
  EXPECT_TRUE(HasLine(m, std::string(255, '\xE9'))) << "the first 255 of 300";
  EXPECT_TRUE(HasLine(m, std::string(45, '\xE9')));
  EXPECT_TRUE(HasLine(m, std::string(255, 'x')));
  EXPECT_TRUE(HasLine(m, "From a@b.c Fri Jan  1 10:00:00 2027"));
  EXPECT_TRUE(HasLine(m, "last line"));
}
