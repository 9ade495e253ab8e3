#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/corpus.h"
#include "support/multimail_replies.h"
#include "support/multimail_session.h"
#include "support/qwk_packet_reader.h"
#include "support/rep_builder.h"
#include "support/scratch.h"
#include "support/shell_run.h"

namespace fs = std::filesystem;

namespace {

// The packet's identifier, as MultiMail names its reply packet after it.
const char* const PacketId = "CORPUS";
const char* const Area = "sci.space";  // listed first: conference 1
const char* const Tearline = "--- MultiMail/Linux v0.52";

// The value of a header copy at the top of an original's body; "" when absent.
std::string HeaderCopy(const UnpackedMessage& m, const std::string& name) {
  for (const std::string& line : m.Lines) {
    if (line.empty()) break;
    if (line.rfind(name + ": ", 0) == 0) return line.substr(name.size() + 2);
  }
  return "";
}

bool PlainAscii(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= 32 && c < 127; });
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// Latin-1 text as code page 437, for the few letters the replies use.
std::string Cp437(std::string text) {
  for (char& c : text) {
    if (c == '\xe9') c = '\x82';  // é
    if (c == '\xef') c = '\x8b';  // ï
  }
  return text;
}

struct Packet {
  ScratchDir Tree;
  std::string Out = Tree / "out";
  std::string Unpacked = Tree / "unpacked";
  std::vector<UnpackedMessage> Messages;
};

// ZT makes the packet of the real corpus, sci.space listed first.
std::string MakeCorpusPacket(Packet& p) {
  for (const char* dir : {"zt", "work", "out", "unpacked"}) fs::create_directory(p.Tree / dir);
  if (std::string e = MakeCorpusSpool(p.Tree / "spool"); !e.empty()) return e;
  fs::copy_file(ZT_BINARY, p.Tree / "zt/zt");
  fs::permissions(p.Tree / "zt/zt", fs::perms::owner_all);
  std::string config = "Home BBS\nSpringfield\n555-0100\n" + std::string(PacketId) + "\nJohn Doe\n" +
                       (p.Tree / "spool") + "/\n" + (p.Tree / "work") + "/\n" + p.Out + "/\n\n\n" +
                       ZT_SOURCE_DIR "/tools/qwkzip\n\n";
  WriteFileBytes(p.Tree / ("zt/" + std::string(PacketId) + ".CFG"), config);
  WriteFileBytes(p.Tree / ("zt/" + std::string(PacketId) + ".LST"), "sci.space\ncomp.graphics\nrec.autos\n");
  ShellResult run = RunShell("cd " + ShellQuote(p.Tree.Path) + " && timeout 20 ./zt/zt " + PacketId + " /in /index");
  if (run.ExitCode != 0) return "zt /in failed: " + run.Err;
  ShellResult unzip = RunShell("unzip -q " + ShellQuote(p.Out + "/" + PacketId + ".QWK") + " -d " +
                               ShellQuote(p.Unpacked));
  if (unzip.ExitCode != 0) return "unzip failed: " + unzip.Err;
  p.Messages = ReadPacketMessages(p.Unpacked + "/MESSAGES.DAT");
  return "";
}

struct Chosen {
  const UnpackedMessage* Message = nullptr;
  int Position = 0;  // in the area's letter list
};

// The first letter of conference 1 that the predicate accepts, after the
// position given.
Chosen ChooseLetter(const Packet& p, int after, const std::function<bool(const UnpackedMessage&)>& wanted) {
  int position = 0;
  for (const UnpackedMessage& m : p.Messages) {
    if (m.Conference != 1) continue;
    if (position > after && PlainAscii(m.From + m.Subject) && wanted(m)) return {&m, position};
    ++position;
  }
  return {};
}

}  // namespace

// MultiMail, a real QWK reader, answers two letters of the corpus packet:
// one publicly (the original's subject longer than the 25 characters the
// header holds), one privately (MultiMail's only kind of personal reply),
// with Latin-1 text typed. Its reply packet is what the converter is built
// for: the packet's name in lower case holding BBSID.MSG, each reply laid
// out as our builder of reply packets lays it out.
TEST(MultiMailReplies, RealReaderWritesTheReplyPacketThatTheBuilderModels) {
  const std::string corpus = CorpusDirectory();
  if (corpus.empty()) GTEST_SKIP() << "the article corpus is not under " << ZT_SHARED_DIR;
  if (std::string missing = MultiMailMissing(); !missing.empty()) GTEST_SKIP() << missing;
  Packet p;
  ASSERT_EQ(MakeCorpusPacket(p), "");

  Chosen open_letter = ChooseLetter(p, -1, [](const UnpackedMessage& m) {
    std::string subject = HeaderCopy(m, "Subject");
    return subject.size() > 25 && PlainAscii(subject) && !HeaderCopy(m, "References").empty();
  });
  ASSERT_NE(open_letter.Message, nullptr) << "no letter with a long subject in " << Area;
  Chosen private_letter = ChooseLetter(p, open_letter.Position, [](const UnpackedMessage& m) {
    return HeaderCopy(m, "From").find('@') != std::string::npos;
  });
  ASSERT_NE(private_letter.Message, nullptr) << "no second letter in " << Area;

  const std::string public_text = "Caf\xe9 au lait, na\xefve r\xe9sum\xe9.\n\n.a line with a leading dot\nLast line.\n";
  const std::string private_text = "Private words for you.\nSecond line.\n";
  std::vector<MultiMailReply> replies = {
      {open_letter.Position, open_letter.Message->Number, false, public_text},
      {private_letter.Position, private_letter.Message->Number, true, private_text},
  };
  MultiMailReplyRun run = WriteMultiMailReplies(p.Out + "/" + PacketId + ".QWK", p.Out, Area, replies, 60000);
  ASSERT_EQ(run.Error, "");
  ASSERT_EQ(run.Quoted.size(), 2u);
  // MultiMail quoted the original it was replying to.
  EXPECT_NE(run.Quoted[0].find(HeaderCopy(*open_letter.Message, "Message-ID")), std::string::npos) << run.Quoted[0];

  std::string rep = p.Out + "/corpus.rep";
  ASSERT_TRUE(PathExists(rep)) << "no corpus.rep beside the packet";
  EXPECT_EQ(RunShell("unzip -Z1 " + ShellQuote(rep)).Out, std::string(PacketId) + ".MSG\n");
  std::string written = RunShell("unzip -p " + ShellQuote(rep) + " " + PacketId + ".MSG").Out;
  ASSERT_GE(written.size(), 3 * 128u);

  // The same replies from the builder: the conference number in the
  // message-number field and the original's number in the reference field,
  // each after one blank, To the original's From, the
  // original's 25 characters of subject, the text in code page 437 and
  // MultiMail's tear line after a line of one blank. The date and time are
  // MultiMail's clock, taken from what it wrote.
  std::vector<ReplyMessage> expected;
  std::size_t at = 128;
  for (std::size_t i = 0; i < replies.size(); ++i) {
    const UnpackedMessage& original = i == 0 ? *open_letter.Message : *private_letter.Message;
    ReplyMessage r;
    r.Status = replies[i].Private ? '*' : ' ';
    r.Conference = 1;
    r.NumberField = " 1";
    ASSERT_LE(at + 128, written.size());
    r.Date = written.substr(at + 8, 8);
    r.Time = written.substr(at + 16, 5);
    r.To = original.From;
    r.From = "John Doe";
    r.Subject = original.Subject;
    r.Reference = original.Number;
    r.ReferenceField = " " + std::to_string(original.Number);
    r.Lines = SplitLines(Cp437(replies[i].Text));
    r.Lines.push_back(" ");
    r.Lines.push_back(Tearline);
    at += 128 * static_cast<std::size_t>(ReplyBlocks(r));
    expected.push_back(r);
  }
  EXPECT_EQ(written, BuildReplyMessages(PacketId, expected));
}
