#pragma once
// The groups the reader dropped, kept beside the conference list in a file
// of the same name with the extension ".DRP", one name a line: a QWKE packet
// still lists them (with no messages) so that the reader can add them back.
#include <string>
#include <string_view>
#include <vector>

std::string DroppedPathFor(std::string_view config_path);
// The names, in file order, by the conference list's line rules; none when
// the file is missing or cannot be read.
std::vector<std::string> ReadDroppedGroups(const std::string& path);
