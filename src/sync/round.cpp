#include "sync/round.h"

#include <optional>

#include "base/run_end.h"
#include "os/environment.h"
#include "os/file_lock.h"
#include "os/file_names.h"
#include "os/std_streams.h"
#include "io/file_queries.h"
#include "post/post_run.h"
#include "reply/reply_settings.h"
#include "setup/config.h"
#include "setup/round_handover.h"
#include "setup/run_values.h"
#include "sync/foreign_files.h"
#include "sync/packet_delivery.h"
#include "sync/packet_form.h"
#include "sync/packet_name.h"
#include "sync/packet_record.h"
#include "sync/reply_places.h"
#include "sync/round_checks.h"
#include "sync/round_programs.h"
#include "sync/subscriptions.h"

namespace {

struct Round {
  std::string Found;       // the configuration file, read here
  std::string ConfigPath;  // how the programs the round runs are told of it
  DeliveryPlaces At;
  FileLock Lock;
  PacketRecord Record;
  bool Failed = false;
  bool WorkHoldsArchive = false;  // zt would pack it into the packet
  bool Waiting = false;           // articles in the spool, no packet made of them
  std::vector<std::string> ReplyDirs;
  PostTally Posted;
  long Fetched = 0;
  long Messages = -1;  // in the packet made; -1: none made
  std::string Packet;  // its path
};

std::string WithSlash(const std::string& dir) { return dir.empty() ? "./" : dir.back() == '/' ? dir : dir + "/"; }

void Step(const std::string& line) { WriteAll(1, "qwksync: " + line + "\n"); }

void Failure(Round& round, const std::string& step, const std::string& why) {
  WriteAll(2, "qwksync: " + step + " failed: " + why + "\n");
  round.Failed = true;
}

std::string Counted(long n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

std::string Listed(const std::vector<std::string>& dirs) {
  std::string text;
  for (std::size_t i = 0; i < dirs.size(); ++i) text += (i == 0 ? "" : i + 1 == dirs.size() ? " or " : ", ") + dirs[i];
  return text;
}

void ReportRemoved(const Round& round, const Removed& removed) {
  if (removed.Count > 0) Step("the spool of the packet delivered removed: " + Counted(removed.Count, "file", "files"));
  for (const std::string& name : removed.Kept)
    Step("kept " + round.At.Spool + name + ": it changed since it was packed");
}

// A reply packet or an archive where the round keeps its own files is the
// user's: named, with where it belongs, and left.
void NameForeignFiles(Round& round) {
  struct Place {
    std::string Dir;
    const char* Name;
  } places[] = {{round.At.Spool, "spool"}, {Config.WorkDir.Str(), "work"}};
  for (const Place& place : places) {
    std::string error;
    for (const ForeignFile& f : ForeignFilesIn(place.Dir, round.At.BbsId, error)) {
      std::string belongs = f.What == "a reply packet" ? "a reply packet is looked for in " + Listed(round.ReplyDirs)
                                                        : "packets belong in " + round.At.Output;
      WriteAll(2, "qwksync: " + f.Path + " is " + f.What + " in the " + place.Name +
                         " directory: not read, not packed, left where it is (" + belongs + ")\n");
      round.Failed = true;
      if (place.Name == std::string("work")) round.WorkHoldsArchive = true;
    }
  }
}

// One reply packet: `zt CONFIG /out` converts it into the news and mail
// directories and removes it. False when it failed.
bool ConvertReplyPacket(Round& round, const std::string& path) {
  Step("replies: zt " + round.ConfigPath + " /out, the reply packet " + path);
  std::vector<std::string> handed = {std::string(ReplyPacketVariable) + "=" + path};
  std::string answered = PacketAnswered(round.At.Output, round.At.BbsId);
  if (!answered.empty()) handed.push_back(std::string(PacketPathVariable) + "=" + answered);
  // zt /out removes the reply packet once converted: the subscription
  // changes it holds are read first and applied only after it succeeded.
  ReaderRequests asked = ReadReaderRequests(path, answered);
  StepRun out = RunStep(ProgramBesideUs("zt"), {round.ConfigPath, "/out"}, round.Lock.Handle, false, handed);
  if (!out.Ok) {
    Failure(round, "replies", out.Ending + " on " + path + "; the round stops here");
    return false;
  }
  if (!ApplySubscriptionStep(round.Found, asked)) round.Failed = true;
  return true;
}

bool ConvertAndPost(Round& round) {
  for (const std::string& path : FindReplyPackets(round.ReplyDirs, round.At.BbsId))
    if (!ConvertReplyPacket(round, path)) return false;
  if (!FileExists(OutPathFor(round.Found))) return true;  // no replies are set up
  try {
    std::string error;
    PostPlan plan = PlanForConfig(round.Found, error);
    if (!error.empty()) {
      Failure(round, "posting", error);
      return true;
    }
    Step("posting: " + plan.NewsDir + (plan.MailDir.empty() ? "" : " and " + plan.MailDir));
    round.Posted = PostReplies(plan);
    if (round.Posted.Failed) Failure(round, "posting", Counted(round.Posted.Failed, "file", "files") + " not posted");
  } catch (const RunEnded& end) {
    // The settings' own message: written by the poster, or here.
    if (!end.Unshown.empty()) WritePlainStderr(end.Unshown + "\n");
    Failure(round, "posting", "see the message above");
  }
  return true;
}

void Fetch(Round& round) {
  Step("fetching: qwkfetch " + round.ConfigPath);
  StepRun fetch = RunStep(ProgramBesideUs("qwkfetch"), {round.ConfigPath}, round.Lock.Handle, true);
  long n = NumberAfter(fetch.Output, "Fetched ");
  if (n > 0) round.Fetched = n;
  if (!fetch.Ok) Failure(round, "fetching", fetch.Ending + "; the packet is made from what the spool holds");
}

void Pack(Round& round) {
  std::string error;
  std::vector<SpoolFile> spool = ListSpool(round.At.Spool, error);
  if (!error.empty()) {
    Failure(round, "packing", "cannot read the spool " + round.At.Spool + ": " + error);
    return;
  }
  if (spool.empty()) {
    Step("packing: nothing new in the spool, no packet made");
    return;
  }
  round.Waiting = true;  // until the packet is delivered
  if (round.WorkHoldsArchive) {
    Failure(round, "packing", "the work directory holds an archive (named above); the articles stay in the spool");
    return;
  }
  std::string staged = StagedPacket(round.At);
  // The staging directory is the round's own: a packet left in it by a
  // round that failed would be added to by the archiver.
  std::string e = OsErrorReason(CreateDirectory(StagingDir(round.At)));
  if (e.empty()) e = EmptyStaging(round.At);
  if (!e.empty()) {
    Failure(round, "packing", "cannot prepare " + staged + ": " + e);
    return;
  }
  round.Record = PacketRecord{PacketStage::Packing, "", spool};
  if (std::string e = WritePacketRecord(round.At.Spool, round.Record); !e.empty()) {
    Failure(round, "packing", "cannot write " + PacketRecordPath(round.At.Spool) + ": " + e);
    return;
  }
  std::vector<std::string> arguments = PackingArguments(round.Found, round.ConfigPath);
  std::string command = "zt";
  for (const std::string& argument : arguments) command += " " + argument;
  Step("packing: " + command);
  StepRun pack = RunStep(ProgramBesideUs("zt"), arguments, round.Lock.Handle, false,
                         {std::string(PacketPathVariable) + "=" + staged});
  Removed removed;
  FileAt made = WhatIsAt(staged, Links::Follow);
  if (!pack.Ok || !made.Stamp.Exists) {
    // A packet zt did not finish whole (a full one) may lack some of the
    // files: it is not delivered, and every file stays for the next round.
    std::string why = !pack.Ok ? pack.Ending : made.Error ? OsErrorText(made.Error) : "zt made no packet";
    Failure(round, "packing", why + "; the articles stay in the spool");
    if (std::string e = FinishLeftOver(round.At, round.Record, removed); !e.empty()) Failure(round, "packing", e);
    return;
  }
  if (std::string e = PlacePacket(round.At, round.Record); !e.empty()) {
    Failure(round, "packing", e + "; the next round goes on from here");
    return;
  }
  round.Waiting = false;
  round.Packet = round.At.Output + round.Record.Target;
  round.Messages = NumberAfter(pack.Output, "Messages Processed:");
  removed = RemoveDelivered(round.At, round.Record);
  ReportRemoved(round, removed);
  if (!removed.Error.empty()) Failure(round, "removing the delivered articles", removed.Error);
}

std::string Summary(const Round& round) {
  std::string line = "Round: " + Counted(round.Posted.Posted, "reply posted", "replies posted") + ", " +
                     Counted(round.Posted.Mailed, "mail sent", "mails sent") + ", " +
                     Counted(round.Fetched, "article fetched", "articles fetched") + ", ";
  if (!round.Packet.empty())
    return line + Counted(round.Messages < 0 ? 0 : round.Messages, "message", "messages") + " in packet " + round.Packet;
  if (round.Waiting) return line + "no packet made: the articles wait in the spool " + round.At.Spool;
  if (round.Failed) return line + "no packet made";
  return line + "nothing new: no packet made";
}

}  // namespace

int RunRound(const std::string& config_path, const std::string& for_programs) {
  Round round;
  round.Found = config_path;
  round.ConfigPath = for_programs;
  RunValues.ConfigPath = config_path;
  ReadConfig();
  // Before any step: a fault of the setup is not found after a long fetch.
  if (!RoundMayStart(config_path)) return 2;
  round.At = {WithSlash(Config.SpoolDir.Str()), WithSlash(Config.OutputDir.Str()), Config.BbsId.Str()};
  if (!IsDirectory(round.At.Spool)) {
    WriteAll(2, "qwksync: cannot find spool directory: " + round.At.Spool + "\n");
    return 1;
  }
  std::string lock_path = round.At.Spool + ".lock";
  if (OsError error = LockFile(lock_path, -1, round.Lock)) {
    bool held = error.Operation == OsOp::Lock && (error.Errno == EWOULDBLOCK || error.Errno == EAGAIN);
    WriteAll(2, "qwksync: " +
                       (held ? "another round or qwkfetch is using the spool " + round.At.Spool
                                                     : "cannot lock " + lock_path + ": " + OsErrorReason(error)) +
                       "\n");
    return 1;
  }
  std::string error;
  round.Record = ReadPacketRecord(round.At.Spool, round.At.Output + round.At.BbsId + ".QWK", error);
  if (!error.empty()) {
    WriteAll(2, "qwksync: " + error + "; the spool is left alone\n");
    return 1;
  }
  // What a killed round (or the first release) left, finished first.
  Removed removed;
  if (std::string e = FinishLeftOver(round.At, round.Record, removed); !e.empty()) {
    Failure(round, "finishing the last round", e + "; the spool is left alone");
    return 1;
  }
  ReportRemoved(round, removed);

  std::optional<std::string> home = EnvironmentValue("HOME");
  ReplyPlaces places = ReplyDirectories(round.Found, round.At.Output, home ? *home : "");
  round.ReplyDirs = places.Dirs;
  if (!places.Error.empty()) Failure(round, "replies", places.Error);
  NameForeignFiles(round);
  if (!ConvertAndPost(round)) return 1;
  Fetch(round);
  Pack(round);
  WriteAll(1, Summary(round) + "\n");
  return round.Failed ? 1 : 0;
}
