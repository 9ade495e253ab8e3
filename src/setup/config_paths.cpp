#include "setup/config_paths.h"

#include <optional>

#include "base/paths.h"
#include "os/environment.h"
#include "io/file_queries.h"

std::string SystemConfigDirectory = "/etc/zt/";

namespace {
// A directory value as a prefix: trailing "/" cut, one put back.
std::string AsDirectory(std::string_view dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.remove_suffix(1);
  std::string prefix(dir);
  if (prefix != "/") prefix += '/';
  return prefix;
}

// The name in one place: as typed when that file exists, else with ".CFG".
std::string CandidateIn(const std::string& path) {
  if (!FileExists(path) && !NameHasDot(path)) return path + ".CFG";
  return path;
}
}  // namespace

std::vector<std::string> ConfigDirectories(std::string_view program_path) {
  // A program path without a directory (no /proc to ask) looks in the root.
  std::vector<std::string> dirs{program_path.find('/') == std::string_view::npos ? "/" : DirectoryOf(program_path)};
  std::optional<std::string> xdg = EnvironmentValue("XDG_CONFIG_HOME");
  std::optional<std::string> home = EnvironmentValue("HOME");
  // A relative value is not a base directory: it is passed over, as for any
  // program that keeps its settings there.
  if (xdg && !xdg->empty() && (*xdg)[0] == '/') dirs.push_back(AsDirectory(*xdg) + "zt/");
  else if (home && !home->empty()) dirs.push_back(AsDirectory(*home) + ".config/zt/");
  if (!SystemConfigDirectory.empty()) dirs.push_back(AsDirectory(SystemConfigDirectory));
  return dirs;
}

ConfigLookup FindConfig(std::string_view program_path, std::string_view argument) {
  ConfigLookup lookup;
  std::vector<std::string> prefixes;
  if (argument.find('/') != std::string_view::npos) prefixes.emplace_back();
  else prefixes = ConfigDirectories(program_path);
  for (const std::string& prefix : prefixes) {
    std::string path = CandidateIn(prefix + std::string(argument));
    lookup.Places.push_back(path);
    if (FileExists(path)) {
      lookup.Found = true;
      lookup.Path = path;
      return lookup;
    }
  }
  lookup.Path = lookup.Places.front();
  return lookup;
}

std::string ListPathFor(std::string_view config_path) { return WithoutExtension(config_path) + ".LST"; }

std::string JoinedPlaces(const ConfigLookup& lookup) {
  std::string text;
  for (const std::string& place : lookup.Places) text += (text.empty() ? "" : ", ") + place;
  return text;
}
