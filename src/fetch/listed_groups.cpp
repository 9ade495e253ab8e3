#include "fetch/listed_groups.h"

#include <algorithm>

#include "base/run_end.h"
#include "base/text.h"
#include "io/text_file.h"

std::vector<std::string> ReadListedGroups(const std::string& list_path) {
  TextFileReader file;
  if (!OpenTextFile(file, list_path, true))
    EndRunWithMessage(2, "Cannot read the conference list " + list_path + ": " + OsErrorReason(file.OpenFailure));
  std::vector<std::string> groups;
  while (!TextFileAtEnd(file)) {
    std::string line = ReadTextLine(file, 255);
    std::string name(Trim(line));
    if (!name.empty() && std::find(groups.begin(), groups.end(), name) == groups.end()) groups.push_back(name);
  }
  CloseTextFile(file);
  if (groups.empty()) EndRunWithMessage(2, "The conference list " + list_path + " names no group");
  return groups;
}
