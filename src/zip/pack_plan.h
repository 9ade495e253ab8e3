#pragma once
// What "qwkzip ARCHIVE PATTERN" is asked to do, as its rules say: PATTERN is
// a directory and a file name pattern (a shell pattern; "*.*" is every name,
// with or without a "."); every ordinary file there that it names is packed,
// hidden files left out, and so is an old archive lying in that directory.
// The archive is made under a temporary name in its own directory.
#include <cstdint>
#include <string>
#include <vector>

struct PackInput {
  std::string Path;           // to open
  std::string Name;           // inside the archive, without directories
  std::uint64_t Size = 0;
  std::int64_t ModifiedNs = 0;
};

struct PackPlan {
  std::string Archive;
  std::string Temporary;      // ".qwkzip.PID.tmp" beside the archive
  std::vector<PackInput> Inputs;
  std::string Error;          // empty when the plan holds
};

PackPlan MakePackPlan(const std::string& archive, const std::string& pattern, long process_id);
