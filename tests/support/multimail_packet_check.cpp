#include "support/multimail_packet_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <vector>

#include "support/multimail_session.h"
#include "support/qwk_packet_reader.h"
#include "support/tmux.h"

namespace {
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

}  // namespace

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

