#pragma once
// A scratch directory of its own for each test, removed with everything in
// it when the test ends, and small file helpers for fixtures.
#include <string>
#include <string_view>

struct ScratchDir {
  std::string Path;  // absolute, without a trailing "/"

  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // Path + "/" + name.
  std::string operator/(std::string_view name) const;
};

// Writes the bytes exactly (creating the directories on the way).
void WriteFileBytes(const std::string& path, std::string_view bytes);
// The whole file; "" when it cannot be read.
std::string ReadFileBytes(const std::string& path);
void MakeDirectory(const std::string& path);
bool PathExists(const std::string& path);
// Copies a file and keeps its permission bits (for programs).
void CopyFileTo(const std::string& from, const std::string& to);
// Writes a file and makes it executable (test programs, shell scripts).
void WriteExecutable(const std::string& path, std::string_view text);
