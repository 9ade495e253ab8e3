#pragma once
// The paths of the configuration file and of the conference list.
#include <string>
#include <string_view>
#include <vector>

// Where configurations of the whole system live ("/etc/zt/"); tests put a
// directory of their own here.
extern std::string SystemConfigDirectory;

struct ConfigLookup {
  bool Found = false;
  // The file found; else the first place looked at.
  std::string Path;
  // Every path looked at, in order, as the message of a missing file names them.
  std::vector<std::string> Places;
};

// The directories a bare configuration name is looked for in, in order: the
// program's own (as on DOS), $XDG_CONFIG_HOME/zt/ (an absolute value only;
// else ~/.config/zt/ when HOME is set), SystemConfigDirectory. Each ends
// with "/".
std::vector<std::string> ConfigDirectories(std::string_view program_path);
// The configuration file named by argument 1. An argument holding a "/" is a
// path, absolute or relative to the current directory; a bare name is looked
// for in each of ConfigDirectories and the first that exists is taken. In
// each place ".CFG" is appended when no file of the name exists and its last
// component holds no ".".
ConfigLookup FindConfig(std::string_view program_path, std::string_view argument);
// Every place the lookup looked at, ", " between them, as the programs'
// messages about a missing configuration name them.
std::string JoinedPlaces(const ConfigLookup& lookup);
// The configuration path without the extension of its last component, then ".LST".
std::string ListPathFor(std::string_view config_path);
