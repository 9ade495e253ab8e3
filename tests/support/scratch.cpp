/*
 * Makes and removes a test's scratch directory and gives fixtures file helpers; a failed setup or
 * write throws, while ReadFileBytes and PathExists answer through their results.
 */
#include "support/scratch.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  // mkdtemp overwrites the six X's in place, so pattern holds the real path afterwards.
  std::string pattern = (fs::temp_directory_path() / "zt-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch directory");
  Path = pattern;
}

ScratchDir::~ScratchDir() {
  // The overload with an error code is used because an exception must not leave a destructor.
  std::error_code ignored;
  fs::remove_all(Path, ignored);
}

std::string ScratchDir::operator/(std::string_view name) const { return Path + "/" + std::string(name); }

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  fs::path p(path);
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void MakeDirectory(const std::string& path) { fs::create_directories(path); }

bool PathExists(const std::string& path) {
  std::error_code ignored;
  // The link itself is examined, so a dangling symbolic link counts as existing.
  return fs::exists(fs::symlink_status(path, ignored));
}

void CopyFileTo(const std::string& from, const std::string& to) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

void WriteExecutable(const std::string& path, std::string_view text) {
  WriteFileBytes(path, text);
  // The mode becomes exactly 0750, whatever the umask gave the new file.
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec, fs::perm_options::replace);
}
