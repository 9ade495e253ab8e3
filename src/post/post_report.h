#pragma once
// The lines of a posting run: each file's fate on one line, on standard
// output when it went out or was passed over, on standard error (with
// "qwkpost: " before it) when it failed.
#include <string>
#include <string_view>

void ReportPosted(std::string_view line);
void ReportFailure(std::string_view line);
// A path as it is shown between quotes: control bytes become "?", so that
// every fate stays one line.
std::string Shown(std::string_view path);
// dir and name joined with one "/".
std::string JoinPath(std::string_view dir, std::string_view name);
