#pragma once
// The places a bare configuration name is looked for, each a scratch
// directory for the test's lifetime: XDG_CONFIG_HOME, HOME and the system
// directory point under Root. The environment and the system directory come
// back when it ends, so no test reads or writes the real ones.
#include <optional>
#include <string>

#include "support/scratch.h"

struct ConfigHomes {
  ScratchDir Root;
  std::string Xdg = Root / "xdg";        // XDG_CONFIG_HOME
  std::string Home = Root / "home";      // HOME
  std::string System = Root / "etc/zt";  // the system directory, in place of /etc/zt

  ConfigHomes();
  ~ConfigHomes();
  ConfigHomes(const ConfigHomes&) = delete;
  ConfigHomes& operator=(const ConfigHomes&) = delete;
  // Sets the variable for the test; nullopt unsets it.
  void SetEnv(const char* name, const std::optional<std::string>& value);

 private:
  std::optional<std::string> SavedXdg, SavedHome;
  std::string SavedSystem;
};
