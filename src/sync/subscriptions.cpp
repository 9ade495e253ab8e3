#include "sync/subscriptions.h"

#include <map>

#include "base/paths.h"
#include "base/run_end.h"
#include "base/text.h"
#include "io/file_queries.h"
#include "os/archive_read.h"
#include "os/std_streams.h"
#include "os/local_zone.h"
#include "os/whole_file.h"
#include "nntp/nntp_settings.h"
#include "reply/door_requests.h"
#include "reply/packet_files.h"
#include "reply/reply_packet.h"
#include "setup/config.h"
#include "setup/config_paths.h"
#include "setup/dropped_groups.h"
#include "sync/door_letter.h"
#include "sync/group_list_edit.h"
#include "sync/server_groups.h"

namespace {
// The most group names a LIST answer shows.
constexpr std::size_t MaxListedNames = 300;

struct ReaderParts {
  std::string ToDoor, Messages;
  std::string Problem;
};

ReaderParts ReadReaderParts(const std::string& reply_path) {
  ReaderParts parts;
  std::string message_name = Config.BbsId.Str() + ".MSG";
  if (SameIgnoringCase(reply_path.substr(reply_path.size() < 4 ? 0 : reply_path.size() - 4), ".MSG")) {
    // Through a link, as the places where reply packets are found take one.
    if (WholeRead read = ReadWholeFile(reply_path, parts.Messages, {Links::Follow}); read.Error)
      parts.Problem = reply_path + ": " + OsErrorReason(read.Error);
    return parts;
  }
  std::string* into = nullptr;
  ArchiveVisitor visitor;
  visitor.MaxUnpackedBytes = MaxReplyArchiveBytes;
  visitor.Wants = [&](std::string_view name) {
    into = SameIgnoringCase(name, "TODOOR.EXT") ? &parts.ToDoor
           : SameIgnoringCase(name, message_name) ? &parts.Messages
                                                  : nullptr;
    return into != nullptr;
  };
  visitor.Data = [&](const std::uint8_t* bytes, std::size_t count) {
    if (into->size() + count > MaxReplyMessageBytes) return false;
    into->append(reinterpret_cast<const char*>(bytes), count);
    return true;
  };
  visitor.MemberEnd = [](std::string_view) {};
  ArchiveOutcome outcome = ReadArchive(reply_path, visitor);
  if (!outcome.Ok())
    parts.Problem = reply_path + ": " + (outcome.Problem.empty() ? OsErrorReason(outcome.Failure) : outcome.Problem);
  return parts;
}

// The conference names of the packet the replies answer.
std::map<std::uint32_t, std::string> PacketConferences(const std::string& qwk) {
  if (qwk.empty() || !FileExists(qwk)) return {};
  try {
    return ReadOriginalPacket(qwk, {}).Conferences;
  } catch (const RunEnded&) {
    RunEndMessage.clear();
    return {};
  }
}

struct Lists {
  std::string Path, DroppedPath;
  std::string Listed, Dropped;
  bool Changed = false;
};

void Subscribe(Lists& lists, const std::string& group, std::vector<std::string>& said) {
  bool added = AddToList(lists.Listed, group);
  bool was_dropped = RemoveFromList(lists.Dropped, group);
  lists.Changed = lists.Changed || added || was_dropped;
  said.push_back(added ? "Subscribed to " + group + "." : "Already subscribed to " + group + ".");
}

void Unsubscribe(Lists& lists, const std::string& group, std::vector<std::string>& said) {
  bool removed = RemoveFromList(lists.Listed, group);
  bool noted = AddToList(lists.Dropped, group);
  lists.Changed = lists.Changed || removed || noted;
  said.push_back(removed ? "Unsubscribed from " + group + "." : "Not subscribed to " + group + ".");
}

std::string Save(const std::string& path, const std::string& text) {
  OsError error = WriteWholeFile(path, text);
  if (!error) error = SyncDirectory(DirectoryOf(path));
  return error ? "cannot write " + path + ": " + OsErrorReason(error) : "";
}
}  // namespace

ReaderRequests ReadReaderRequests(const std::string& reply_path, const std::string& answered_packet) {
  ReaderRequests asked;
  asked.Packet = answered_packet;
  if (!WhatIsAt(reply_path, Links::Follow).Stamp.Exists) return asked;
  ReaderParts parts = ReadReaderParts(reply_path);
  asked.Problem = parts.Problem;
  asked.Requests = ParseToDoorExt(parts.ToDoor);
  std::size_t from_file = asked.Requests.size();
  if (!parts.Messages.empty()) {
    ReplyPacket replies = ParseReplyPacket(parts.Messages, Config.BbsId.View());
    for (const PacketReply& r : replies.Replies)
      for (DoorRequest& d : DoorMessageRequests(r))
        if (asked.Requests.size() < MaxDoorRequests) asked.Requests.push_back(std::move(d));
  }
  asked.ByMessage = asked.Requests.size() > from_file;
  return asked;
}

SubscriptionOutcome ApplySubscriptions(const std::string& config_path, const ReaderRequests& asked) {
  SubscriptionOutcome outcome;
  outcome.Error = asked.Problem;
  const std::vector<DoorRequest>& requests = asked.Requests;
  if (requests.empty()) return outcome;

  Lists lists;
  lists.Path = ListPathFor(config_path);
  lists.DroppedPath = DroppedPathFor(config_path);
  // Files beside the settings, the user's own.
  ReadWholeFile(lists.Path, lists.Listed, {Links::Follow});
  ReadWholeFile(lists.DroppedPath, lists.Dropped, {Links::Follow});
  std::map<std::uint32_t, std::string> conferences = PacketConferences(asked.Packet);
  std::vector<std::string> said, patterns;
  for (const DoorRequest& r : requests) {
    std::string group = r.Text;
    if (r.Ask == DoorAsk::AddArea || r.Ask == DoorAsk::DropArea) {
      auto found = conferences.find(r.Conference);
      if (r.Conference == 0 || found == conferences.end()) {
        said.push_back("Conference " + std::to_string(r.Conference) + " is no group of the last packet.");
        continue;
      }
      group = found->second;
    }
    if (r.Ask == DoorAsk::AddArea || r.Ask == DoorAsk::Subscribe) Subscribe(lists, group, said);
    else if (r.Ask == DoorAsk::DropArea || r.Ask == DoorAsk::Unsubscribe) Unsubscribe(lists, group, said);
    else patterns.push_back(group);
  }
  if (lists.Changed) {
    outcome.Error = Save(lists.Path, lists.Listed);
    if (outcome.Error.empty()) outcome.Error = Save(lists.DroppedPath, lists.Dropped);
    if (!outcome.Error.empty()) said.push_back("The changes could not be saved: " + outcome.Error);
  }
  if (!patterns.empty()) {
    std::string settings_path = NntpSettingsPathFor(config_path);
    ServerGroups groups;
    try {
      groups = ListServerGroups(ReadNntpSettings(settings_path), patterns, MaxListedNames);
    } catch (const RunEnded&) {
      groups.Error = RunEndMessage;
      RunEndMessage.clear();
    }
    std::string joined;
    for (const std::string& p : patterns) joined += (joined.empty() ? "" : ", ") + p;
    if (!groups.Error.empty()) {
      said.push_back("The groups matching " + joined + " could not be listed: " + groups.Error);
    } else {
      said.push_back(Counted(groups.Names.size(), "group matches ", "groups match ") + joined +
                     (groups.More ? " (the first " + std::to_string(MaxListedNames) + " shown)" : "") + ":");
      for (const std::string& name : groups.Names) said.push_back("  " + name);
    }
  }
  // Only what the door's messages asked is answered by letter; the offline
  // configuration shows in the next packet's list of areas.
  if (asked.ByMessage) {
    LocalTime now = Clock.Now();
    std::string letter = DoorLetterText(Config.UserName.Str(), said, now, UtcOffsetMinutes(now));
    std::string error = WriteDoorLetter(Config.SpoolDir.Str(), letter, now);
    if (!error.empty() && outcome.Error.empty()) outcome.Error = "cannot write the door's letter " + error;
  }
  outcome.Done = said;
  return outcome;
}

bool ApplySubscriptionStep(const std::string& config_path, const ReaderRequests& asked) {
  SubscriptionOutcome outcome = ApplySubscriptions(config_path, asked);
  for (const std::string& line : outcome.Done) WriteAll(1, "qwksync: subscriptions: " + line + "\n");
  if (outcome.Error.empty()) return true;
  WriteAll(2, "qwksync: subscriptions failed: " + outcome.Error + "\n");
  return false;
}
