#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/corpus.h"
#include "support/multimail_session.h"
#include "support/qwk_packet_reader.h"
#include "support/scratch.h"
#include "support/shell_run.h"

namespace fs = std::filesystem;

namespace {

// Listed first, so their conference numbers come from the list.
const char* const ListedGroups[] = {"sci.space", "comp.graphics", "rec.autos"};

// The whole test, MultiMail's waits included, ends within a minute.
struct Budget {
  std::chrono::steady_clock::time_point End = std::chrono::steady_clock::now() + std::chrono::seconds(50);
  int LeftMs() const {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(End - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
  }
};

std::vector<std::string> ScreenLines(const TmuxScreen& screen) {
  std::vector<std::string> lines;
  for (int row = 1; row <= static_cast<int>(screen.Rows.size()); ++row) lines.push_back(screen.Row(row));
  return lines;
}

std::string Text(const TmuxScreen& screen) {
  std::string text;
  for (const std::string& line : ScreenLines(screen)) text += line + "\n";
  return text;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
  return s;
}

struct AreaRow {
  std::string Name;
  int Total;  // "." shows an empty area
};

// The area list: "  <number>  <description>   <total>   <unread>" inside the frame.
std::map<int, AreaRow> AreaRows(const TmuxScreen& screen) {
  static const std::regex row(R"(^\S*\s+\*?\s*(\d+)  (\S.*?)\s+(\d+|\.)\s+(\d+|\.)\s+\S*$)");
  std::map<int, AreaRow> rows;
  for (const std::string& line : ScreenLines(screen)) {
    std::smatch m;
    if (std::regex_match(line, m, row))
      rows[std::stoi(m[1])] = {m[2], m[3] == "." ? 0 : std::stoi(m[3])};
  }
  return rows;
}

bool ShowsLine(const TmuxScreen& screen, const std::string& wanted) {
  for (const std::string& line : ScreenLines(screen))
    if (TrimRight(line).find(wanted) != std::string::npos) return true;
  return false;
}

bool PlainAscii(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= 32 && c < 127; });
}

// MultiMail opens the packet; its area list shows every conference of
// CONTROL.DAT with the number of messages that MESSAGES.DAT holds for it, and
// a message opened shows its From, To, Subject and first body lines.
void ExpectMultiMailShowsPacket(const std::string& packet, const std::string& unpacked, const Budget& budget) {
  std::vector<UnpackedConference> conferences = ReadPacketConferences(unpacked + "/CONTROL.DAT");
  std::vector<UnpackedMessage> messages = ReadPacketMessages(unpacked + "/MESSAGES.DAT");
  ASSERT_FALSE(conferences.empty());
  ASSERT_FALSE(messages.empty());
  std::map<int, int> counts;
  for (const UnpackedMessage& m : messages) ++counts[m.Conference];

  MultiMailSession mm;
  StartMultiMail(mm, packet);
  ASSERT_EQ(mm.Error, "");
  TmuxScreen screen;
  WaitUntilTmux(
      mm.Terminal, [&](const TmuxScreen& s) { return AreaRows(s).size() >= conferences.size(); }, budget.LeftMs(),
      &screen);
  std::map<int, AreaRow> rows = AreaRows(screen);
  for (const UnpackedConference& c : conferences) {
    auto it = rows.find(c.Number);
    if (it == rows.end()) {
      ADD_FAILURE() << "conference " << c.Number << " " << c.Name << " is not in the area list:\n" << Text(screen);
      continue;
    }
    EXPECT_EQ(it->second.Name, c.Name) << c.Number;
    EXPECT_EQ(it->second.Total, counts[c.Number]) << c.Number << " " << c.Name;
  }

  // The first message of the first conference with messages whose header
  // texts are plain ASCII (MultiMail shows other bytes in its own character set).
  const UnpackedMessage* chosen = nullptr;
  std::string area;
  for (const UnpackedConference& c : conferences) {
    for (const UnpackedMessage& m : messages) {
      if (m.Conference != c.Number) continue;
      if (PlainAscii(m.From + m.To + m.Subject) && !m.Subject.empty()) {
        chosen = &m;
        area = c.Name;
      }
      break;
    }
    if (chosen) break;
  }
  ASSERT_NE(chosen, nullptr);
  // The area filter narrows the list to the chosen area; its letter list,
  // and then its first letter.
  SendKeysTmux(mm.Terminal, {"-l", "|"});
  ASSERT_TRUE(WaitForTmuxText(mm.Terminal, "Filter", budget.LeftMs())) << Text(CaptureTmux(mm.Terminal));
  SendKeysTmux(mm.Terminal, {"-l", area});
  SendKeysTmux(mm.Terminal, {"Enter"});
  ASSERT_TRUE(WaitUntilTmux(
      mm.Terminal, [&](const TmuxScreen& s) { return AreaRows(s).size() == 1; }, budget.LeftMs(), &screen))
      << Text(screen);
  SendKeysTmux(mm.Terminal, {"Enter"});
  ASSERT_TRUE(WaitForTmuxText(mm.Terminal, "in " + area, budget.LeftMs())) << Text(CaptureTmux(mm.Terminal));
  SendKeysTmux(mm.Terminal, {"Enter"});
  ASSERT_TRUE(WaitUntilTmux(
      mm.Terminal, [](const TmuxScreen& s) { return s.Contains("Subj: "); }, budget.LeftMs(), &screen))
      << Text(screen);
  EXPECT_TRUE(ShowsLine(screen, "From: " + chosen->From)) << Text(screen);
  EXPECT_TRUE(ShowsLine(screen, "To: " + chosen->To)) << Text(screen);
  EXPECT_TRUE(ShowsLine(screen, "Subj: " + chosen->Subject)) << Text(screen);
  // The body begins with copies of the article's header lines and an empty
  // line; the article's own first lines follow.
  auto body = std::find(chosen->Lines.begin(), chosen->Lines.end(), "");
  ASSERT_NE(body, chosen->Lines.end());
  int shown = 0;
  for (auto it = body + 1; it != chosen->Lines.end(); ++it) {
    std::string text = TrimRight(*it);
    if (text.empty() || !PlainAscii(text) || text.size() > 90) continue;
    EXPECT_TRUE(ShowsLine(screen, text)) << "body line \"" << text << "\" not shown:\n" << Text(screen);
    if (++shown == 3) break;
  }
  EXPECT_GT(shown, 0) << "the message has no plain body line to look for";
}

}  // namespace

TEST(MultiMail, OpensThePacketOfTheRealCorpus) {
  const Budget budget;
  const std::string corpus = CorpusDirectory();
  if (corpus.empty()) GTEST_SKIP() << "the article corpus is not under " << ZT_SHARED_DIR;
  if (std::string missing = MultiMailMissing(); !missing.empty()) GTEST_SKIP() << missing;
  ScratchDir tree;
  for (const char* dir : {"zt", "work", "out", "unpacked"}) fs::create_directory(tree / dir);
  ASSERT_EQ(MakeCorpusSpool(tree / "spool"), "");

  // ZT in a directory of its own, with its configuration and list beside it.
  fs::copy_file(ZT_BINARY, tree / "zt/zt");
  fs::permissions(tree / "zt/zt", fs::perms::owner_all);
  std::string config = "Home BBS\nSpringfield\n555-0100\nHOMEBBS\nJohn Doe\n" + (tree / "spool") + "/\n" +
                       (tree / "work") + "/\n" + (tree / "out") + "/\n\n\n" + ZT_SOURCE_DIR "/tools/qwkzip\n\n";
  WriteFileBytes(tree / "zt/HOMEBBS.CFG", config);
  std::string list;
  for (const char* group : ListedGroups) list += std::string(group) + "\n";
  WriteFileBytes(tree / "zt/HOMEBBS.LST", list);

  ShellResult run = RunShell("cd " + ShellQuote(tree.Path) + " && timeout 20 ./zt/zt HOMEBBS /in /index");
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  std::string packet = tree / "out/HOMEBBS.QWK";
  ASSERT_TRUE(fs::exists(packet)) << run.Err;
  EXPECT_TRUE(fs::is_empty(tree / "work"));
  ShellResult unzip = RunShell("unzip -q " + ShellQuote(packet) + " -d " + ShellQuote(tree / "unpacked"));
  ASSERT_EQ(unzip.ExitCode, 0) << unzip.Err;

  std::vector<UnpackedConference> conferences = ReadPacketConferences(tree / "unpacked/CONTROL.DAT");
  for (std::size_t i = 0; i < std::size(ListedGroups); ++i) {
    ASSERT_GT(conferences.size(), i + 1);
    EXPECT_EQ(conferences[i + 1].Name, ListedGroups[i]);
  }
  // Every group of the corpus is a conference (cross-posts add a few more).
  for (const auto& group : fs::directory_iterator(corpus + "/articles")) {
    std::string name = group.path().filename().string();
    EXPECT_TRUE(std::any_of(conferences.begin(), conferences.end(),
                            [&](const UnpackedConference& c) { return c.Name == name; }))
        << name;
  }
  ExpectMultiMailShowsPacket(packet, tree / "unpacked", budget);
}
