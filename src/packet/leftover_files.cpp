#include "packet/leftover_files.h"
#include "base/run_end.h"

#include <string>

#include "base/text.h"
#include "console/console_text.h"
#include "console/status_line.h"
#include "io/wildcard_search.h"
#include "io/dos_calls.h"
#include "io/dos_codes.h"
#include "io/file_error_stop.h"
#include "setup/config.h"

namespace {
// A conference index: three or more digits, then ".NDX".
bool IsConferenceIndexName(std::string_view name) {
  if (name.size() < 7 || !SameIgnoringCase(name.substr(name.size() - 4), ".NDX")) return false;
  for (char c : name.substr(0, name.size() - 4))
    if (c < '0' || c > '9') return false;
  return true;
}

void ShowRemoved(int count) {
  std::string line = "Removed " + Counted(count, "file", "files") + " left by an unfinished run";
  if (TextDriver.Mode == ConsoleMode::Plain) {
    ConsoleWrite(line + "\r\n");
    return;
  }
  ShowStatusLine(line);
}
}  // namespace

bool IsRunWorkFileName(std::string_view name) {
  return SameIgnoringCase(name, "MESSAGES.DAT") || SameIgnoringCase(name, "CONTROL.DAT") ||
         SameIgnoringCase(name, "PERSONAL.NDX") || SameIgnoringCase(name, "TOREADER.EXT") ||
         SameIgnoringCase(name, "DOOR.ID") || IsConferenceIndexName(name);
}

int RemoveLeftoverWorkFiles() {
  std::string dir(Config.WorkDir.View());
  int removed = 0;
  OsError unread;
  std::vector<DosDirEntry> entries = DosFindFiles(dir + "*.*", SIZE_MAX, &unread);
  // A work directory that does not list could hide an unfinished run's files.
  if (unread) StopRun("Cannot read the work directory: " + PathAndReason(dir, DosErrorOf(unread)));
  for (const DosDirEntry& entry : entries) {
    if (!IsRunWorkFileName(entry.Name)) continue;
    std::string path = dir + entry.Name;
    if (int error = DosDelete(path)) StopRun("Cannot remove a file left by an unfinished run: " + PathAndReason(path, error));
    ++removed;
  }
  if (removed > 0) ShowRemoved(removed);
  return removed;
}
