#pragma once
// The summary of a plain-mode "/IN" run: one line on standard output once
// the packet is made, for the log of a script or cron job.
#include <string>

// "Messages Processed: 1994 in 24 conferences, 3 personal; packet
// out/HOMEBBS.QWK", the personal count only with "/INDEX", then
// "; 2 spool files passed over" (not opened) and "; 1 spool file read only
// in part" (a read failed) when any were.
std::string SummaryLine();
// Writes it in plain mode; the screen shows its own progress instead.
void ShowPlainSummary();
