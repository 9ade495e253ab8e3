#include "run/run_paths.h"

#include "base/paths.h"
#include "io/file_queries.h"

std::string ConfigPathFor(std::string_view program_path, std::string_view argument) {
  std::string path;
  if (!argument.empty() && argument[0] == '/') {
    path = argument;
  } else {
    path = DirectoryOf(program_path) + "/";
    path += argument;
  }
  if (!FileExists(path) && !NameHasDot(path)) path += ".CFG";
  return path;
}

std::string ListPathFor(std::string_view config_path) { return WithoutExtension(config_path) + ".LST"; }
