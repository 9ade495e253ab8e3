#include "support/run_state_reset.h"

#include "base/run_end.h"
#include "console/console_text.h"
#include "console/message_box.h"
#include "console/program_window.h"
#include "console/screen.h"
#include "os/fault_seam.h"
#include "os/dos_file.h"
#include "io/file_ops.h"
#include "news/article_fields.h"
#include "news/message_writer.h"
#include "news/spool_reader.h"
#include "news/spool_scan.h"
#include "packet/index_feed.h"
#include "packet/message_file.h"
#include "packet/message_stream.h"
#include "setup/conference_table.h"
#include "setup/config.h"
#include "setup/run_tally.h"
#include "setup/run_values.h"
#include "support/console_reset.h"

void ReleaseWhatARunLeftOpen() {
  if (PacketFiles.Messages.Handle >= 0) DosClose(PacketFiles.Messages.Handle);
  PacketFiles.Messages.Handle = -1;
  CloseSpoolFile();
  ClearIndexFeed();
}

void ResetRunState() {
  ReleaseWhatARunLeftOpen();
  // What the run was told and what it counted.
  ResetConfig();
  ResetRunValues();
  ResetConferences();
  ResetRunTally();
  RunEndMessage.clear();
  ClearArticleFields();
  StartMessageWriter();
  ResetPacketFiles();
  ResetSpoolReader();
  // The console and the seams of the platform layer.
  ResetConsoleState();
  ResetFileOpsForTests();
  ClearOsFaults();
}
