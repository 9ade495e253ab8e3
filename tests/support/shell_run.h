#pragma once
// Shell commands for the tests of scripts and outside programs, and a change
// of the current directory that is undone at the end of the scope.
#include <filesystem>
#include <string>
#include <string_view>

// Runs the command line with /bin/sh, standard input from /dev/null and
// standard error kept apart from standard output.
struct ShellResult {
  int ExitCode;  // the exit code, or 128 + signal
  std::string Out;
  std::string Err;
};
ShellResult RunShell(const std::string& command);
// The text quoted for the shell.
std::string ShellQuote(std::string_view text);

struct WorkingDirectory {
  std::filesystem::path Previous;
  explicit WorkingDirectory(const std::filesystem::path& dir);
  ~WorkingDirectory();
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;
};
