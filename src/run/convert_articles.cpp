#include <string>

#include "base/paths.h"
#include "base/text.h"
#include "os/dir_search.h"
#include "io/memory_block.h"
#include "news/message_writer.h"
#include "news/spool_scan.h"
#include "console/message_box.h"
#include "packet/control_dat.h"
#include "io/file_queries.h"
#include "packet/index_builder.h"
#include "packet/index_feed.h"
#include "packet/leftover_files.h"
#include "packet/message_file.h"
#include "packet/pack_and_clean_up.h"
#include "setup/config.h"
#include "setup/run_tally.h"
#include "run/run_guard.h"
#include "run/run_sequence.h"
#include "run/run_summary.h"
#include "setup/run_values.h"

void ConvertSpoolFiles() {
  ScopedBlock spool_buffer(SpoolBuffer, SpoolBufferBytes);
  OpenMessageFile();
  StartMessageWriter();
  std::string spool_dir(Config.SpoolDir.View());
  for (const DosDirEntry& entry : DosFindFiles(spool_dir + "*.*")) ConvertSpoolFile(spool_dir + entry.Name);
  CloseMessageFile();
}

void ConvertArticles() {
  ResetRunTally();
  CheckPacketIdentifier();
  CheckRunDirectories();
  LockWorkDirectory();
  RemoveLeftoverWorkFiles();
  ConvertSpoolFiles();
  WriteControlDat();
  if (IndexWanted) {
    BuildIndexes(MessagesPath, FileSizeOf(MessagesPath));
    ClearIndexFeed();
  }
  PackAndCleanUp();
  ShowPlainSummary();
  if (ArticlesLeftOut > 0) {
    StopWithMessage("Packet full: " + Counted(ArticlesLeftOut, "article", "articles") + " left out");
  }
}
