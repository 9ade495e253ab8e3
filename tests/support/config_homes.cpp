#include "support/config_homes.h"

#include <cstdlib>

#include "setup/config_paths.h"

namespace {
// Keeps an unset variable apart from an empty one, so the destructor can unset it again.
std::optional<std::string> Current(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}
}  // namespace

// The initializers save the old values before the body overwrites them.
ConfigHomes::ConfigHomes()
    : SavedXdg(Current("XDG_CONFIG_HOME")), SavedHome(Current("HOME")), SavedSystem(SystemConfigDirectory) {
  SetEnv("XDG_CONFIG_HOME", Xdg);
  SetEnv("HOME", Home);
  SystemConfigDirectory = System + "/";
}

ConfigHomes::~ConfigHomes() {
  SetEnv("XDG_CONFIG_HOME", SavedXdg);
  SetEnv("HOME", SavedHome);
  SystemConfigDirectory = SavedSystem;
}

void ConfigHomes::SetEnv(const char* name, const std::optional<std::string>& value) {
  if (value) ::setenv(name, value->c_str(), 1);
  else ::unsetenv(name);
}
