#include <string>

#include "base/archive_signature.h"
#include "base/paths.h"
#include "base/run_end.h"
#include "base/text.h"
#include "io/wildcard_search.h"
#include "io/debug_output.h"
#include "io/dos_codes.h"
#include "io/file_error_stop.h"
#include "io/memory_block.h"
#include "os/file_start.h"
#include "news/message_writer.h"
#include "news/qwke_article.h"
#include "news/spool_scan.h"
#include "console/message_box.h"
#include "packet/control_dat.h"
#include "packet/door_id.h"
#include "packet/toreader_ext.h"
#include "io/file_queries.h"
#include "packet/index_builder.h"
#include "packet/index_feed.h"
#include "packet/leftover_files.h"
#include "packet/message_file.h"
#include "packet/pack_and_clean_up.h"
#include "setup/conference_table.h"
#include "setup/config.h"
#include "setup/dropped_groups.h"
#include "setup/run_tally.h"
#include "run/run_guard.h"
#include "run/run_sequence.h"
#include "run/run_summary.h"
#include "setup/run_values.h"

namespace {

// A spool file is a mailbox: one that begins as an archive (a packet or a
// reply packet saved into the spool by mistake) holds no articles, and is
// named and left as it is.
bool IsArchive(const std::string& path) {
  std::string head;
  if (ReadFileStart(path, ArchiveSignatureBytes, head)) return false;  // the reader reports it
  const char* kind = ArchiveKind(head);
  if (kind) WriteDebugLine("Not articles, passed over: " + path + " is a " + kind + " archive");
  return kind != nullptr;
}

}  // namespace

void ConvertSpoolFiles(PacketForm* form) {
  ScopedBlock spool_buffer(SpoolBuffer, SpoolBufferBytes);
  OpenMessageFile();
  StartMessageWriter();
  std::string spool_dir(Config.SpoolDir.View());
  OsError unread;
  std::vector<DosDirEntry> entries = DosFindFiles(spool_dir + "*.*", SIZE_MAX, &unread);
  // Not "no articles" when the articles could not be looked for.
  if (unread) StopRun("Cannot read the spool directory: " + PathAndReason(spool_dir, DosErrorOf(unread)));
  for (const DosDirEntry& entry : entries)
    if (!IsArchive(spool_dir + entry.Name)) ConvertSpoolFile(spool_dir + entry.Name, form);
  CloseMessageFile();
}

namespace {
// The dropped groups get conferences after the listed ones (an article of
// one still in the spool is filed under it); which numbers are dropped.
std::vector<bool> AddDroppedConferences() {
  std::vector<bool> dropped;
  for (const std::string& name : ReadDroppedGroups(DroppedPathFor(RunValues.ConfigPath))) {
    if (IsListedConference(name)) continue;
    std::uint16_t n = FindOrAddConference(name);
    if (n == 0) continue;
    if (dropped.size() <= n) dropped.resize(n + 1u);
    dropped[n] = true;
  }
  return dropped;
}
}  // namespace

void ConvertArticles() {
  ResetRunTally();
  CheckPacketIdentifier();
  CheckRunDirectories();
  LockWorkDirectory();
  RemoveLeftoverWorkFiles();
  PacketForm form;
  form.Qwke = Contains(RunValues.CommandTail, "/QWKE");
  std::vector<bool> dropped;
  if (form.Qwke) dropped = AddDroppedConferences();
  ConvertSpoolFiles(&form);
  WriteControlDat();
  if (form.Qwke) {
    WriteToReaderExt(dropped);
    WriteDoorId();
  }
  if (RunValues.IndexWanted) {
    BuildIndexes(MessagesPath, FileSizeOf(MessagesPath));
    ClearIndexFeed();
  }
  if (form.Qwke) PackAndCleanUpWith({"TOREADER.EXT", "DOOR.ID"});
  else PackAndCleanUp();
  ShowPlainSummary();
  if (PacketFiles.ArticlesLeftOut > 0) {
    StopWithMessage("Packet full: " + Counted(PacketFiles.ArticlesLeftOut, "article", "articles") + " left out");
  }
}
