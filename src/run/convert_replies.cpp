#include "run/convert_replies.h"
#include "run/run_guard.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "console/console_text.h"
#include "console/message_box.h"
#include "console/screen.h"
#include "os/dos_error.h"
#include "os/dos_file.h"
#include "os/whole_file.h"
#include "io/file_error_stop.h"
#include "io/file_queries.h"
#include "reply/original_packet.h"
#include "reply/packet_files.h"
#include "reply/reply_convert.h"
#include "reply/reply_packet.h"
#include "reply/reply_settings.h"
#include "setup/conference_table.h"
#include "setup/config.h"
#include "setup/run_values.h"

namespace {

constexpr std::uint8_t StatusAttr = 0x5F;
// Refused replies a terminal shows in boxes before their count.
constexpr std::size_t BoxedRefusals = 3;

void StatusLine(std::string_view text) {
  char line[78];
  std::memset(line, ' ', sizeof line);
  std::memcpy(line + 1, text.data(), std::min<std::size_t>(text.size(), 77));
  WriteAt(2, 23, StatusAttr, std::string_view(line, sizeof line));
}

// A line the user reads in either mode: row 23, and standard output in
// plain mode.
void ReportLine(const std::string& text) {
  StatusLine(text);
  if (CurrentConsoleMode == ConsoleMode::Plain) PlainOutputSink(text + "\n");
}

std::string Counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Shown(const std::string& dir) { return dir.empty() ? std::string("./") : dir; }

// Each refused reply on its line; then, for more than one, their count. A
// terminal shows the first ones in boxes that each wait for a key; a log
// has room for all.
[[noreturn]] void StopOnRefused(const std::vector<RefusedReply>& refused) {
  std::vector<std::string> lines;
  for (const RefusedReply& r : refused) lines.push_back("Reply " + std::to_string(r.Number) + ": " + r.Reason);
  if (lines.size() == 1) StopWithMessage(lines[0]);
  std::size_t shown = CurrentConsoleMode == ConsoleMode::Plain ? lines.size() : std::min(lines.size(), BoxedRefusals);
  for (std::size_t i = 0; i < shown; ++i) ShowMessage(lines[i]);
  StopWithMessage(Counted(lines.size(), "reply", "replies") + " refused; nothing written");
}

ReplyRun RunFor(const OriginalPacket& packet) {
  ReplyRun run;
  run.BbsId = Config.BbsId.Str();
  run.UserName = Config.UserName.Str();
  run.Settings = ReplySettings;
  for (std::int32_t n = 1; n <= ConferenceTable.HighestNumber; ++n) run.ListNames[n] = ConferenceTable.Names[n].Str();
  if (packet.Present) {
    run.Conferences = packet.Conferences;
  } else {
    run.Conferences = run.ListNames;
  }
  run.Conferences.emplace(0, ConferenceTable.Names[0].Str());
  run.Originals = &packet.Originals;
  run.RunTime = Clock.Now();
  return run;
}

void WriteReply(const ConvertedReply& reply) {
  std::string path = (reply.IsMail ? ReplySettings.MailDir : ReplySettings.NewsDir) + reply.FileName;
  int error = DosWriteWholeFile(path, reply.Text);
  if (error == DosDiskFull) StopWithMessage("Unable to write to disk!  Disk may be full!");
  if (error) StopWithMessage("Unable to create: " + path);
}

}  // namespace

void ConvertReplies() {
  // As for the packet: directories that are there and end with "/", or the
  // reply packet would be looked for under a wrong name.
  CheckRunDirectories();
  std::string base = Config.OutputDir.Str() + Config.BbsId.Str();
  std::string rep_path = base + ".REP";
  std::string msg_name = Config.BbsId.Str() + ".MSG";
  std::string msg_path = Config.OutputDir.Str() + msg_name;
  bool plain = false;
  std::string packet_path;
  if (FileExists(rep_path)) {
    packet_path = DosResolveName(rep_path);
  } else if (FileExists(msg_path)) {
    packet_path = DosResolveName(msg_path);
    plain = true;
  } else {
    ReportLine("No reply packet: " + rep_path);
    return;
  }
  CheckPacketIdentifier();
  // The same lock as the packet's run: it must not replace BBSID.QWK while
  // the replies are read against it.
  LockWorkDirectory();
  ReadReplySettings(OutPathFor(ConfigPath));

  // Everything in memory first: a refused reply leaves every file as it was.
  ReplyPacket packet = ParseReplyPacket(ReadReplyMessages(packet_path, msg_name, plain), Config.BbsId);
  if (!packet.ForThisSystem) StopWithMessage("Reply packet is for another system: " + packet.Holds);
  std::set<MessageKey> wanted;
  for (const PacketReply& r : packet.Replies)
    if (r.RefNumber > 0) wanted.insert({r.Conference, r.RefNumber});
  std::string qwk_path = base + ".QWK";
  OriginalPacket originals;
  if (FileExists(qwk_path)) originals = ReadOriginalPacket(DosResolveName(qwk_path), wanted);
  ReplyRun run = RunFor(originals);

  std::vector<ConvertedReply> converted;
  std::vector<RefusedReply> refused;
  for (const PacketReply& r : packet.Replies) {
    ConvertedReply out;
    std::string reason;
    if (ConvertReply(run, r, out, reason)) {
      StatusLine("Replies Processed: " + std::to_string(r.Number) + " -> " + out.ConferenceName + " (" +
                 std::to_string(out.Conference) + ")");
      converted.push_back(std::move(out));
    } else {
      refused.push_back({r.Number, r.Subject, reason});
    }
  }
  refused.insert(refused.end(), packet.Refused.begin(), packet.Refused.end());
  std::stable_sort(refused.begin(), refused.end(),
                   [](const RefusedReply& a, const RefusedReply& b) { return a.Number < b.Number; });
  if (!refused.empty()) StopOnRefused(refused);

  std::size_t articles = 0, mails = 0;
  for (const ConvertedReply& reply : converted) {
    const std::string& dir = reply.IsMail ? ReplySettings.MailDir : ReplySettings.NewsDir;
    if (DosCheckDirectory(dir) != DosOk)
      StopWithMessage(std::string("Cannot find ") + (reply.IsMail ? "mail" : "news") + " directory: " + dir);
  }
  // What a run ended by a signal left half-written goes before this one writes.
  DosRemoveLeftoverTemporaries(ReplySettings.NewsDir);
  if (!ReplySettings.MailDir.empty()) DosRemoveLeftoverTemporaries(ReplySettings.MailDir);
  for (const ConvertedReply& reply : converted) {
    WriteReply(reply);
    ++(reply.IsMail ? mails : articles);
  }
  if (int error = DosDelete(packet_path)) StopOnFileError(error, "erasing", packet_path);
  std::string summary = "Replies Processed: " + std::to_string(converted.size()) + "; " +
                        Counted(articles, "article", "articles") + " to " + Shown(ReplySettings.NewsDir);
  if (!ReplySettings.MailDir.empty()) summary += ", " + Counted(mails, "mail", "mails") + " to " + ReplySettings.MailDir;
  ReportLine(summary);
}
