#include "os/user_account.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace {
// The entry of the real user; false when there is none.
bool OwnEntry(passwd& entry, std::vector<char>& buffer) {
  buffer.assign(16384, '\0');
  passwd* found = nullptr;
  return ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found;
}
}  // namespace

std::string DosUserFullName() {
  passwd entry;
  std::vector<char> buffer;
  if (!OwnEntry(entry, buffer)) return "";
  std::string gecos = entry.pw_gecos ? entry.pw_gecos : "";
  gecos = gecos.substr(0, gecos.find(','));
  return gecos.empty() ? std::string(entry.pw_name) : gecos;
}

std::string DosLoginName() {
  passwd entry;
  std::vector<char> buffer;
  return OwnEntry(entry, buffer) ? std::string(entry.pw_name) : "";
}

std::string DosHostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}
