#pragma once
// The qwkzip program: "qwkzip ARCHIVE PATTERN" packs the files of the plan
// (pack_plan.h) into a new zip archive under its temporary name, removed by
// HUP, INT and TERM, and renames it over ARCHIVE only when it is complete.
// ZT_ZIP_LEVEL (0 to 9, default 6) sets the deflate level, ZT_ZIP_THREADS
// caps the threads (default: one per usable processor, at most 16). Every
// failure writes "qwkzip: REASON" on standard error and ends the run (EndRun)
// with exit code 1; success returns.
#include <string>
#include <vector>

void RunQwkZip(const std::vector<std::string>& arguments);
