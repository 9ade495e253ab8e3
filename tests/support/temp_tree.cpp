/*
 * Gives tests a temporary directory, plain file helpers, captured shell commands and a scoped
 * change of directory. RunShell builds on the others: it sends both streams to files in a TempTree
 * of its own and reads them back before that tree is removed.
 */
#include "support/temp_tree.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

TempTree::TempTree() {
  std::string pattern = (fs::temp_directory_path() / "zt-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  Root = pattern;
}

TempTree::~TempTree() {
  std::error_code ignored;
  fs::remove_all(Root, ignored);
}

std::string TempTree::Path(std::string_view relative) const {
  // Joining an empty name would add a trailing slash to Root.
  if (relative.empty()) return Root.string();
  return (Root / relative).string();
}

void WriteFileText(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string ShellQuote(std::string_view text) {
  std::string q = "'";
  for (char c : text) {
    if (c == '\'') {
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

ShellResult RunShell(const std::string& command) {
  TempTree capture;
  std::string out = capture.Path("out"), err = capture.Path("err");
  // The parentheses make the redirections cover the whole command, not just the last part of one
  // such as "a; b".
  std::string full = "( " + command + " ) >" + ShellQuote(out) + " 2>" + ShellQuote(err) + " </dev/null";
  int status = std::system(full.c_str());
  // Exit code 3 stays 3; signal 15 becomes 143.
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return {code, ReadFileText(out), ReadFileText(err)};
}

WorkingDirectory::WorkingDirectory(const fs::path& dir) : Previous(fs::current_path()) { fs::current_path(dir); }
WorkingDirectory::~WorkingDirectory() {
  // A destructor must not throw, so a failure to go back is dropped.
  std::error_code ignored;
  fs::current_path(Previous, ignored);
}
