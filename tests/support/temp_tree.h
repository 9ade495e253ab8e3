#pragma once
// A fresh directory under the system's temporary directory, removed with
// everything in it when the test ends; small file helpers for fixtures.
#include <filesystem>
#include <string>
#include <string_view>

struct TempTree {
  std::filesystem::path Root;
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;
  // Root joined with the relative name, as text.
  std::string Path(std::string_view relative = "") const;
};

void WriteFileText(const std::string& path, std::string_view text);
std::string ReadFileText(const std::string& path);

// Runs the command line with /bin/sh; standard error is kept apart.
struct ShellResult {
  int ExitCode;  // the exit code, or 128 + signal
  std::string Out;
  std::string Err;
};
ShellResult RunShell(const std::string& command);
// The text quoted for the shell.
std::string ShellQuote(std::string_view text);

// Changes the current directory for the lifetime of the object.
struct WorkingDirectory {
  std::filesystem::path Previous;
  explicit WorkingDirectory(const std::filesystem::path& dir);
  ~WorkingDirectory();
};
