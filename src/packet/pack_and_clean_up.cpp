#include "packet/pack_and_clean_up.h"

#include "base/paths.h"
#include "io/file_queries.h"
#include "base/run_end.h"
#include "console/program_window.h"
#include "io/wildcard_search.h"
#include "io/dos_calls.h"
#include "packet/control_dat.h"
#include "packet/message_file.h"
#include "setup/config.h"
#include "setup/round_handover.h"
#include "io/file_error_stop.h"
#include "setup/run_values.h"

std::string ArchivePath() { return PacketPathForRun(); }

std::vector<std::string> ArchiverArguments() {
  std::string pattern(Config.WorkDir.View());
  pattern += "*.*";
  return {ArchivePath(), pattern};
}

std::string ArchiverFailure(const DosProgramOutcome& ran, const FileStamp& before, const FileStamp& after) {
  std::string archiver(Config.ArchiverPath.View());
  if (archiver.empty()) return "no archiver is configured";
  if (ran.StartError) return "cannot start " + archiver + ": " + DosErrorReason(ran.StartError);
  if (ran.Status >> 8) return archiver + " was ended by signal " + std::to_string(ran.Status & 0xFF);
  if (ran.Status) return archiver + " ended with exit code " + std::to_string(ran.Status);
  if (!after.Exists) return archiver + " made no archive";
  // The archive must be the archiver's work of this run: an old packet that
  // stood there would be sent again as new.
  if (after == before) return archiver + " made no new archive";
  return "";
}

void PackAndCleanUp() { PackAndCleanUpWith({}); }

void PackAndCleanUpWith(const std::vector<std::string>& more_files) {
  std::string archive = ArchivePath();
  FileStamp before = FileStampOf(archive);
  DosProgramOutcome ran = RunInWindow(5, 8, 75, 20, 0x6F, Config.ArchiverPath.View(), ArchiverArguments());
  std::string failure = ArchiverFailure(ran, before, FileStampOf(archive));

  // The work files go even without a packet: the spool still holds every
  // article, and a MESSAGES.DAT left behind would be continued, and its
  // messages doubled, by the next run.
  DeleteFileUnreported(MessagesPath);
  if (int error = DosDelete(PacketFiles.ControlDatPath)) StopOnFileError(error, "erasing", PacketFiles.ControlDatPath);
  if (RunValues.IndexWanted) {
    std::string pattern(Config.WorkDir.View());
    pattern += "*.NDX";
    DeleteMatching(pattern);
  }
  for (const std::string& name : more_files) DeleteFileUnreported(Config.WorkDir.Str() + name);
  if (!failure.empty()) StopRun("Unable to create packet: " + archive + ": " + failure);
}

void DeleteMatching(std::string_view pattern) {
  std::size_t slash = pattern.rfind('/');
  std::string directory(slash == std::string_view::npos ? std::string_view() : pattern.substr(0, slash + 1));
  for (const DosDirEntry& entry : DosFindFiles(pattern)) {
    if (!entry.Name.empty()) DosDelete(directory + entry.Name);
  }
}
