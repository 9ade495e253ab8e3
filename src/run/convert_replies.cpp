#include "run/convert_replies.h"
#include "run/run_guard.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "base/text.h"
#include "console/console_text.h"
#include "console/message_box.h"
#include "console/status_line.h"
#include "io/dos_calls.h"
#include "os/temporary_file.h"
#include "io/file_error_stop.h"
#include "io/file_queries.h"
#include "reply/original_packet.h"
#include "reply/packet_files.h"
#include "reply/door_requests.h"
#include "reply/reply_convert.h"
#include "reply/reply_packet.h"
#include "reply/reply_settings.h"
#include "setup/conference_table.h"
#include "setup/config.h"
#include "setup/round_handover.h"
#include "setup/run_values.h"

namespace {

// Refused replies a terminal shows in boxes before their count.
constexpr std::size_t BoxedRefusals = 3;

// A line the user reads in either mode: row 23, and standard output in
// plain mode.
void ReportLine(const std::string& text) {
  ShowStatusLine(text);
  if (TextDriver.Mode == ConsoleMode::Plain) PlainOutputSink(text + "\n");
}

std::string Shown(const std::string& dir) { return dir.empty() ? std::string("./") : dir; }

// Each refused reply on its line; then, for more than one, their count. A
// terminal shows the first ones in boxes that each wait for a key; a log
// has room for all.
[[noreturn]] void StopOnRefused(const std::vector<RefusedReply>& refused) {
  std::vector<std::string> lines;
  for (const RefusedReply& r : refused) lines.push_back("Reply " + std::to_string(r.Number) + ": " + r.Reason);
  if (lines.size() == 1) StopWithMessage(lines[0]);
  std::size_t shown = TextDriver.Mode == ConsoleMode::Plain ? lines.size() : std::min(lines.size(), BoxedRefusals);
  for (std::size_t i = 0; i < shown; ++i) ShowMessage(lines[i]);
  StopWithMessage(Counted(lines.size(), "reply", "replies") + " refused; nothing written");
}

ReplyRun RunFor(const OriginalPacket& packet, const ReplySettingsRecord& settings) {
  ReplyRun run;
  run.BbsId = Config.BbsId.Str();
  run.UserName = Config.UserName.Str();
  run.Settings = settings;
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

std::string ReplyPath(const ReplySettingsRecord& settings, const ConvertedReply& reply) {
  return (reply.IsMail ? settings.MailDir : settings.NewsDir) + reply.FileName;
}

void WriteReply(const std::string& path, const ConvertedReply& reply) {
  int error = DosWriteWholeFile(path, reply.Text);
  if (error == DosDiskFull) StopWithMessage("Unable to write to disk!  Disk may be full!  (" + path + ")");
  if (error == DosTemporaryTaken) StopWithMessage("Unable to create: " + path + ": " + DosWholeFileReason(path, error));
  if (error) StopWithMessage("Unable to create: " + PathAndReason(path, error));
}

// The reply packet of the output directory: BBSID.REP, else a plain
// BBSID.MSG. False when there is none.
bool FindReplyPacket(std::string& path, bool& plain) {
  if (std::string handed = ReplyPacketHandedOver(); !handed.empty()) {
    path = handed;
    plain = handed.size() >= 4 && SameIgnoringCase(handed.substr(handed.size() - 4), ".MSG");
    return FileExists(handed);
  }
  std::string rep_path = Config.OutputDir.Str() + Config.BbsId.Str() + ".REP";
  std::string msg_path = Config.OutputDir.Str() + Config.BbsId.Str() + ".MSG";
  plain = false;
  if (FileExists(rep_path)) {
    path = DosResolveName(rep_path);
  } else if (FileExists(msg_path)) {
    path = DosResolveName(msg_path);
    plain = true;
  } else {
    return false;
  }
  return true;
}

}  // namespace

void ConvertReplies() {
  // As for the packet: directories that are there and end with "/", or the
  // reply packet would be looked for under a wrong name.
  CheckRunDirectories();
  std::string base = Config.OutputDir.Str() + Config.BbsId.Str();
  std::string handed = ReplyPacketHandedOver();
  std::string no_packet = "No reply packet: " + (handed.empty() ? base + ".REP" : handed);
  std::string msg_name = Config.BbsId.Str() + ".MSG";
  bool plain = false;
  std::string packet_path;
  if (!FindReplyPacket(packet_path, plain)) {
    ReportLine(no_packet);
    return;
  }
  CheckPacketIdentifier();
  // The same lock as the packet's run: it must not replace BBSID.QWK while
  // the replies are read against it.
  LockWorkDirectory();
  // A run that held the lock before this one may have converted the packet
  // and removed it, also while the settings are read.
  if (!FindReplyPacket(packet_path, plain)) {
    ReportLine(no_packet);
    return;
  }
  const ReplySettingsRecord settings = ReadReplySettings(OutPathFor(RunValues.ConfigPath));
  FileStamp claimed = FileStampOf(packet_path);
  if (!claimed.Exists) {
    ReportLine(no_packet);
    return;
  }

  // Everything in memory first: a refused reply leaves every file as it was.
  std::string bytes = ReadReplyMessages(packet_path, msg_name, plain);
  // A reader still saving it, or a new packet put in its place: what was
  // read may be neither the old packet nor the new one.
  if (FileStampOf(packet_path) != claimed) StopWithMessage("Reply packet changed while it was read: " + packet_path);
  ReplyPacket packet = ParseReplyPacket(bytes, Config.BbsId);
  if (!packet.Damage.empty()) StopWithMessage("Reply packet is damaged: " + packet_path + ": " + packet.Damage);
  if (!packet.ForThisSystem)
    StopWithMessage("Reply packet is for another system: " +
                    (packet.Holds.empty() ? std::string("its first block names none") : packet.Holds));
  std::set<MessageKey> wanted;
  for (const PacketReply& r : packet.Replies)
    if (r.RefNumber > 0) wanted.insert({r.Conference, r.RefNumber});
  std::string qwk_path = PacketPathForRun();
  OriginalPacket originals;
  if (FileExists(qwk_path)) originals = ReadOriginalPacket(DosResolveName(qwk_path), wanted);
  ReplyRun run = RunFor(originals, settings);
  run.PacketBeforeReplies = originals.Present && FileStampOf(qwk_path).ModifiedNs <= claimed.ModifiedNs;

  std::vector<ConvertedReply> converted;
  std::vector<RefusedReply> refused;
  std::size_t doubles = 0;
  for (const PacketReply& r : packet.Replies) {
    // Asked of the door, which the round answers: nothing to post or mail.
    if (IsDoorMessage(r)) continue;
    ConvertedReply out;
    std::string reason;
    if (ConvertReply(run, r, out, reason)) {
      ShowStatusLine("Replies Processed: " + std::to_string(r.Number) + " -> " + out.ConferenceName + " (" +
                 std::to_string(out.Conference) + ")");
      // The same reply twice names the same file: it goes out once.
      bool twice = std::any_of(converted.begin(), converted.end(),
                               [&](const ConvertedReply& c) { return c.FileName == out.FileName; });
      if (twice) ++doubles;
      else converted.push_back(std::move(out));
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
    const std::string& dir = reply.IsMail ? settings.MailDir : settings.NewsDir;
    if (DosCheckDirectory(dir) != DosOk)
      StopWithMessage(std::string("Cannot find ") + (reply.IsMail ? "mail" : "news") + " directory: " + dir);
  }
  // What a run ended by a signal left half-written goes before this one writes.
  RemoveLeftoverTemporaries(settings.NewsDir);
  if (!settings.MailDir.empty()) RemoveLeftoverTemporaries(settings.MailDir);
  // All the replies or none: a run that fails half-way takes back the files
  // it made, or the next run would write them again and they would be
  // posted twice. A file that was there before stays: it is the same reply.
  std::vector<std::string> made;
  bool new_packet = false;
  try {
    for (const ConvertedReply& reply : converted) {
      std::string path = ReplyPath(settings, reply);
      bool was_there = FileStampOf(path).Exists;
      WriteReply(path, reply);
      if (!was_there) made.push_back(path);
      ++(reply.IsMail ? mails : articles);
    }
    // Only the packet that was read goes: one that a reader saved since is
    // the next run's.
    new_packet = FileStampOf(packet_path) != claimed;
    if (!new_packet)
      if (int error = DosDelete(packet_path)) StopOnFileError(error, "erasing", packet_path);
  } catch (const RunEnded&) {
    for (const std::string& path : made) DosDelete(path);
    throw;
  }
  std::string summary = "Replies Processed: " + std::to_string(converted.size() + doubles) + "; " +
                        Counted(articles, "article", "articles") + " to " + Shown(settings.NewsDir);
  if (!settings.MailDir.empty()) summary += ", " + Counted(mails, "mail", "mails") + " to " + settings.MailDir;
  if (doubles > 0) summary += "; " + Counted(doubles, "reply", "replies") + " given twice, written once";
  ReportLine(summary);
  if (new_packet) ReportLine("A new reply packet arrived during the run; it is left for the next run: " + packet_path);
}
