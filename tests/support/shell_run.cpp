/*
 * Runs shell commands with their output captured in a ScratchDir, and switches the current
 * directory for a scope.
 */
#include "support/shell_run.h"

#include <cstdlib>
#include <sys/wait.h>

#include "support/scratch.h"

namespace fs = std::filesystem;

std::string ShellQuote(std::string_view text) {
  std::string q = "'";
  for (char c : text) {
    // A single quote cannot be escaped inside single quotes, so it's becomes 'it'\''s'.
    if (c == '\'') {
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

ShellResult RunShell(const std::string& command) {
  ScratchDir capture;
  std::string out = capture / "out", err = capture / "err";
  std::string full = "( " + command + " ) >" + ShellQuote(out) + " 2>" + ShellQuote(err) + " </dev/null";
  int status = std::system(full.c_str());
  // A shell ended by signal 9 gives 137.
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return {code, ReadFileBytes(out), ReadFileBytes(err)};
}

// Previous is set before the change, so it holds the old directory.
WorkingDirectory::WorkingDirectory(const fs::path& dir) : Previous(fs::current_path()) { fs::current_path(dir); }
WorkingDirectory::~WorkingDirectory() {
  std::error_code ignored;
  fs::current_path(Previous, ignored);
}
