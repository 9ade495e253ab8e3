#include <string>

#include "base/run_end.h"
#include "base/text.h"
#include "io/file_error_stop.h"
#include "setup/conference_table.h"
#include "setup/run_values.h"
#include "io/text_file.h"

void ReadConferenceList() {
  TextFileReader file;
  if (!OpenTextFile(file, RunValues.ListPath, RunValues.PlainFileFailures)) {
    StopRun("Unable to open/read conflist file: " + OpenFailureText(file));
  }
  while (!TextFileAtEnd(file)) {
    std::string line = ReadTextLine(file, 255);
    std::string_view name = Trim(line);
    if (!name.empty()) FindOrAddConference(name);
  }
  CloseTextFile(file);
}
