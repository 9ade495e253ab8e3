/*
 * Reads the conference list line by line into the conference table, skipping blank lines; a list
 * that cannot be opened ends the run with exit code 1.
 */
#include <string>

#include "base/run_end.h"
#include "base/text.h"
#include "console/message_box.h"
#include "run/conference_table.h"
#include "run/run_values.h"
#include "run/text_file.h"

void ReadConferenceList() {
  TextFileReader file;
  if (!OpenTextFile(file, ListPath)) {
    ShowMessage("Unable to open/read conflist file: " + ListPath);
    EndRun(1);
  }
  while (!TextFileAtEnd(file)) {
    std::string line = ReadTextLine(file, 255);
    std::string_view name = Trim(line);
    if (!name.empty()) FindOrAddConference(name);
  }
  CloseTextFile(file);
}
