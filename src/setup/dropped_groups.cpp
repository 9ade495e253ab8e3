#include "setup/dropped_groups.h"

#include "base/text.h"
#include "io/file_queries.h"
#include "io/text_file.h"
#include "setup/run_values.h"
#include "setup/config_paths.h"

std::string DroppedPathFor(std::string_view config_path) {
  std::string list = ListPathFor(config_path);
  return list.substr(0, list.size() - 4) + ".DRP";
}

std::vector<std::string> ReadDroppedGroups(const std::string& path) {
  std::vector<std::string> names;
  if (!FileExists(path)) return names;
  TextFileReader file;
  if (!OpenTextFile(file, path, RunValues.PlainFileFailures)) return names;
  while (!TextFileAtEnd(file)) {
    std::string line = ReadTextLine(file, 255);
    std::string_view name = Trim(line);
    if (!name.empty()) names.emplace_back(name);
  }
  CloseTextFile(file);
  return names;
}
