#include "run/run_summary.h"

#include "base/text.h"
#include "console/console_text.h"
#include "packet/pack_and_clean_up.h"
#include "setup/run_tally.h"
#include "setup/run_values.h"

std::string SummaryLine() {
  std::string line = "Messages Processed: " + std::to_string(RunTally.MessagesWritten) + " in " +
                     Counted(RunTally.ConferencesReceiving, "conference", "conferences");
  if (RunValues.IndexWanted) line += ", " + std::to_string(RunTally.PersonalMessages) + " personal";
  line += "; packet " + ArchivePath();
  if (RunTally.SpoolFilesPassedOver > 0)
    line += "; " + Counted(RunTally.SpoolFilesPassedOver, "spool file", "spool files") + " passed over";
  if (RunTally.SpoolFilesReadInPart > 0)
    line += "; " + Counted(RunTally.SpoolFilesReadInPart, "spool file", "spool files") + " read only in part";
  return line;
}

void ShowPlainSummary() {
  if (TextDriver.Mode == ConsoleMode::Plain) PlainOutputSink(SummaryLine() + "\n");
}
