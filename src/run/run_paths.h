#pragma once
// The paths of the configuration file and of the conference list.
#include <string>
#include <string_view>

// The configuration file named by argument 1: in the program's own directory
// (an argument beginning with "/" is used as given). ".CFG" is appended when
// no file of that name exists and its last component holds no ".".
std::string ConfigPathFor(std::string_view program_path, std::string_view argument);
// The configuration path without the extension of its last component, then ".LST".
std::string ListPathFor(std::string_view config_path);
