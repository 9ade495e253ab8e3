#include "run/run_guard.h"

#include <string>

#include "console/message_box.h"
#include "io/dos_calls.h"
#include "io/file_error_stop.h"
#include "setup/config.h"

namespace {
// The directory a value's file names are joined to: the value up to its
// last "/", or the current directory.
std::string DirectoryPart(std::string_view value) {
  std::size_t slash = value.rfind('/');
  if (slash == std::string_view::npos) return "";
  return std::string(value.substr(0, slash + 1));
}

void CheckDirectory(std::string_view value, std::string_view which) {
  // This test has to come first. For "out/work" the check below looks only at "out/" and passes,
  // while file names would be joined as "out/workMESSAGES.DAT".
  if (!value.empty() && value.back() != '/' && DosCheckDirectory(std::string(value) + "/") == DosOk)
    StopWithMessage("Directory values must end with \"/\": " + std::string(value));
  if (DosCheckDirectory(DirectoryPart(value)) != DosOk)
    StopWithMessage("Cannot find " + std::string(which) + " directory: " + std::string(value));
}
}  // namespace

bool IsUsablePacketIdentifier(std::string_view id) {
  if (id.empty() || id.front() == '.') return false;
  for (char c : id)
    if (static_cast<unsigned char>(c) <= 32 || c == '/' || c == '\\') return false;
  return true;
}

void CheckPacketIdentifier() {
  std::string_view id = Config.BbsId.View();
  if (!IsUsablePacketIdentifier(id)) StopWithMessage("Packet identifier is not a usable file name: " + std::string(id));
}

void CheckRunDirectories() {
  CheckDirectory(Config.SpoolDir.View(), "spool");
  CheckDirectory(Config.WorkDir.View(), "work");
  CheckDirectory(Config.OutputDir.View(), "output");
}

void LockWorkDirectory() {
  std::string dir(Config.WorkDir.View());
  int error = DosLockDirectory(dir);
  if (error == DosSharingViolation) StopWithMessage("Another run is using the work directory: " + dir);
  if (error) StopWithMessage("Cannot lock the work directory: " + PathAndReason(dir, error));
}
