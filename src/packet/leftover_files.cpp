#include "packet/leftover_files.h"

#include <string>

#include "console/console_text.h"
#include "console/message_box.h"
#include "console/screen.h"
#include "os/dir_search.h"
#include "os/dos_file.h"
#include "io/file_error_stop.h"
#include "setup/config.h"

namespace {
constexpr std::uint8_t StatusAttr = 0x5F;

bool SameLetters(std::string_view name, std::string_view upper) {
  if (name.size() != upper.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != upper[i]) return false;
  }
  return true;
}

// A conference index: three or more digits, then ".NDX".
bool IsConferenceIndexName(std::string_view name) {
  if (name.size() < 7 || !SameLetters(name.substr(name.size() - 4), ".NDX")) return false;
  for (char c : name.substr(0, name.size() - 4))
    if (c < '0' || c > '9') return false;
  return true;
}

void ShowRemoved(int count) {
  std::string line = "Removed " + std::to_string(count) + (count == 1 ? " file" : " files") +
                     " left by an unfinished run";
  if (CurrentConsoleMode == ConsoleMode::Plain) {
    ConsoleWrite(line + "\r\n");
    return;
  }
  line.insert(0, 1, ' ');
  line.resize(78, ' ');
  WriteAt(2, 23, StatusAttr, line);
}
}  // namespace

bool IsRunWorkFileName(std::string_view name) {
  return SameLetters(name, "MESSAGES.DAT") || SameLetters(name, "CONTROL.DAT") || SameLetters(name, "PERSONAL.NDX") ||
         IsConferenceIndexName(name);
}

int RemoveLeftoverWorkFiles() {
  std::string dir(Config.WorkDir.View());
  int removed = 0;
  for (const DosDirEntry& entry : DosFindFiles(dir + "*.*")) {
    if (!IsRunWorkFileName(entry.Name)) continue;
    std::string path = dir + entry.Name;
    if (int error = DosDelete(path)) StopWithMessage("Cannot remove a file left by an unfinished run: " + PathAndReason(path, error));
    ++removed;
  }
  if (removed > 0) ShowRemoved(removed);
  return removed;
}
