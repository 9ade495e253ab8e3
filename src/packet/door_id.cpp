#include "packet/door_id.h"

#include <string_view>

#include "base/run_end.h"
#include "io/file_error_stop.h"
#include "io/text_file.h"
#include "setup/config.h"

namespace {
constexpr const char* DoorLines[] = {
    "DOOR = ZT",           "VERSION = 1.01", "SYSTEM = ZT for Linux", "CONTROLNAME = ZT",
    "CONTROLTYPE = ADD",   "CONTROLTYPE = DROP", "MIXEDCASE = YES",
};
}  // namespace

std::string DoorIdText() {
  std::string text;
  for (const char* line : DoorLines) text += std::string(line) + "\r\n";
  return text;
}

void WriteDoorId() {
  std::string path = Config.WorkDir.Str() + "DOOR.ID";
  TextFileWriter file;
  if (!CreateTextFile(file, path)) StopRun("Unable to create: " + PathAndReason(path, file.CreateError));
  for (const char* line : DoorLines) WriteTextLine(file, line);
  CloseTextFile(file);
}
