#include "sync/round.h"

#include "base/run_end.h"
#include "os/dos_error.h"
#include "os/dos_file.h"
#include "os/durable_file.h"
#include "os/exact_files.h"
#include "os/std_streams.h"
#include "io/file_queries.h"
#include "post/post_run.h"
#include "reply/reply_settings.h"
#include "setup/config.h"
#include "setup/run_values.h"
#include "sync/packet_record.h"
#include "sync/packet_taken.h"
#include "sync/round_programs.h"

namespace {

struct Round {
  std::string Found;       // the configuration file, read here
  std::string ConfigPath;  // how the programs the round runs are told of it
  std::string Spool, Qwk;
  FileLock Lock;
  PacketRecord Record;
  bool Failed = false;
  PostTally Posted;
  long Fetched = 0;
  long Messages = -1;  // in the packet made; -1: none made
  std::string Packet;
};

std::string JoinedPath(const std::string& dir, const std::string& name) {
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

void Step(const std::string& line) { WriteAll(1, "qwksync: " + line + "\n"); }

void Failure(Round& round, const std::string& step, const std::string& why) {
  WriteAll(2, "qwksync: " + step + " failed: " + why + "\n");
  round.Failed = true;
}

// The record on disk follows every decision at once: a round killed at any
// point finds it as the last step left it.
bool Save(Round& round, const std::string& step) {
  if (std::string e = WritePacketRecord(round.Spool, round.Record); !e.empty()) {
    Failure(round, step, "cannot write " + PacketRecordPath(round.Spool) + ": " + e);
    return false;
  }
  return true;
}

// BBSID.REP in any letter case, else BBSID.MSG, as `zt /out` looks for it.
std::string ReplyPacketPath() {
  std::string base = Config.OutputDir.Str() + Config.BbsId.Str();
  for (const char* extension : {".REP", ".MSG"})
    if (FileExists(base + extension)) return DosResolveName(base + extension);
  return "";
}

std::string Counted(long n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

bool ConvertAndPost(Round& round) {
  std::string reply = ReplyPacketPath();
  if (!reply.empty()) {
    if (NoteReplyPacket(round.Record, IdentityOf(reply)) && !Save(round, "replies")) return false;
    Step("replies: zt " + round.ConfigPath + " /out");
    StepRun out = RunStep(ProgramBesideUs("zt"), {round.ConfigPath, "/out"}, round.Lock.Handle, false);
    if (!out.Ok) {
      Failure(round, "replies", out.Ending + "; the round stops here");
      return false;
    }
  }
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

void Retire(Round& round) {
  FileStamp at_path = IdentityOf(round.Qwk);
  if (!round.Record.Made) return;
  if (!PacketTaken(round.Record, at_path)) {
    Step("keeping the spool: " + round.Qwk + " was not taken yet");
    return;
  }
  Step("retiring the spool of the packet taken: " + Counted(static_cast<long>(round.Record.Files.size()), "file", "files"));
  Retired retired = RetireSpool(round.Spool, round.Record);
  if (!retired.Error.empty()) {
    Failure(round, "retiring", retired.Error);
    return;
  }
  for (const std::string& name : retired.Kept)
    WriteAll(1, "qwksync: kept " + round.Spool + name + ": it changed since it was packed\n");
  round.Record.Made = false;
  round.Record.Taken = false;
  round.Record.Packet = FileStamp{};
  round.Record.Files.clear();
  Save(round, "retiring");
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
  std::vector<SpoolFile> spool = ListSpool(round.Spool, error);
  if (!error.empty()) {
    Failure(round, "packing", "cannot read the spool " + round.Spool + ": " + error);
    return;
  }
  if (NewSince(round.Record, spool).empty()) {
    Step("packing: nothing new in the spool, no packet made");
    return;
  }
  round.Record.Pending = true;
  round.Record.Before = IdentityOf(round.Qwk);
  round.Record.PendingFiles = spool;
  if (!Save(round, "packing")) return;
  Step("packing: zt " + round.ConfigPath + " /in /index");
  StepRun pack = RunStep(ProgramBesideUs("zt"), {round.ConfigPath, "/in", "/index"}, round.Lock.Handle, false);
  FileStamp after = IdentityOf(round.Qwk);
  bool made = after.Exists && !(after == round.Record.Before);
  round.Record.Pending = false;
  round.Record.Before = FileStamp{};
  if (made) {
    round.Record.Made = true;
    round.Record.Packet = after;
    round.Record.Taken = false;
    // A packet that zt did not finish whole (a full packet) may lack some
    // of the files: none of them is retired for it.
    round.Record.Files = pack.Ok ? spool : std::vector<SpoolFile>{};
    round.Messages = NumberAfter(pack.Output, "Messages Processed:");
    round.Packet = PacketPathIn(pack.Output, "Messages Processed:");
    if (round.Packet.empty()) round.Packet = round.Qwk;
  }
  round.Record.PendingFiles.clear();
  Save(round, "packing");
  if (!pack.Ok) Failure(round, "packing", pack.Ending);
}

std::string Summary(const Round& round) {
  std::string line = "Round: " + Counted(round.Posted.Posted, "reply posted", "replies posted") + ", " +
                     Counted(round.Posted.Mailed, "mail sent", "mails sent") + ", " +
                     Counted(round.Fetched, "article fetched", "articles fetched") + ", ";
  if (round.Messages >= 0) return line + Counted(round.Messages, "message", "messages") + " in packet " + round.Packet;
  return line + "no new articles: no packet made, " + round.Qwk + " left as it was";
}

}  // namespace

int RunRound(const std::string& config_path, const std::string& for_programs) {
  Round round;
  round.Found = config_path;
  round.ConfigPath = for_programs;
  ConfigPath = config_path;
  ReadConfig();
  round.Spool = Config.SpoolDir.Str();
  round.Qwk = Config.OutputDir.Str() + Config.BbsId.Str() + ".QWK";
  if (!IsDirectory(round.Spool.empty() ? "." : round.Spool)) {
    WriteAll(2, "qwksync: cannot find spool directory: " + round.Spool + "\n");
    return 1;
  }
  std::string lock_path = JoinedPath(round.Spool, ".lock");
  if (int error = LockFile(lock_path, -1, round.Lock); error != DosOk) {
    WriteAll(2, "qwksync: " +
                       (error == DosSharingViolation ? "another round or qwkfetch is using the spool " + round.Spool
                                                     : "cannot lock " + lock_path + ": " + DosErrorReason(error)) +
                       "\n");
    return 1;
  }
  std::string error;
  round.Record = ReadPacketRecord(round.Spool, error);
  if (!error.empty()) {
    WriteAll(2, "qwksync: " + error + "; the spool is left alone\n");
    return 1;
  }
  if (SettlePending(round.Record, IdentityOf(round.Qwk)) && !Save(round, "starting")) return 1;

  if (!ConvertAndPost(round)) return 1;
  Retire(round);
  Fetch(round);
  Pack(round);
  WriteAll(1, Summary(round) + "\n");
  return round.Failed ? 1 : 0;
}
