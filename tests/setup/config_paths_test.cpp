#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "setup/config_paths.h"
#include "support/config_homes.h"
#include "support/scratch.h"

namespace {
// "@" at the start stands for the scratch root.
std::string At(const std::string& text, const std::string& root) {
  return !text.empty() && text[0] == '@' ? root + text.substr(1) : text;
}

// Runs the test from another directory, as cron would, and comes back.
struct InDirectory {
  std::string Saved;
  explicit InDirectory(const std::string& dir) {
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer)) Saved = buffer;
    EXPECT_EQ(::chdir(dir.c_str()), 0);
  }
  ~InDirectory() {
    if (!Saved.empty()) {
      EXPECT_EQ(::chdir(Saved.c_str()), 0);
    }
  }
};

// An environment value of a case: the scratch default, unset, or a value.
struct Env {
  enum Kind { Default, Unset, Value } How = Default;
  std::string Text;
};
const Env Default{};
const Env Unset{Env::Unset, ""};
Env Val(const std::string& text) { return {Env::Value, text}; }
}  // namespace

// The program lives in @/bin; XDG_CONFIG_HOME is @/xdg, HOME @/home, the
// system directory @/etc/zt unless a case says otherwise.
TEST(FindConfig, BareNamesAreLookedForInTheProgramsDirectoryThenTheUsersThenTheSystems) {
  struct Case {
    const char* Name;
    std::vector<std::string> Files;
    std::string Argument;
    Env Xdg, Home;
    bool Found;
    std::string Path;
    std::vector<std::string> Places;
  } cases[] = {
      {"the program's directory first", {"bin/HOMEBBS.CFG", "xdg/zt/HOMEBBS.CFG", "etc/zt/HOMEBBS.CFG"}, "HOMEBBS",
       Default, Default, true, "@/bin/HOMEBBS.CFG", {"@/bin/HOMEBBS.CFG"}},
      {"then XDG_CONFIG_HOME/zt", {"xdg/zt/HOMEBBS.CFG", "home/.config/zt/HOMEBBS.CFG", "etc/zt/HOMEBBS.CFG"},
       "HOMEBBS", Default, Default, true, "@/xdg/zt/HOMEBBS.CFG", {"@/bin/HOMEBBS.CFG", "@/xdg/zt/HOMEBBS.CFG"}},
      {"then the system's", {"etc/zt/HOMEBBS.CFG"}, "HOMEBBS", Default, Default, true, "@/etc/zt/HOMEBBS.CFG",
       {"@/bin/HOMEBBS.CFG", "@/xdg/zt/HOMEBBS.CFG", "@/etc/zt/HOMEBBS.CFG"}},
      {"XDG_CONFIG_HOME unset: ~/.config/zt", {"home/.config/zt/HOMEBBS.CFG", "etc/zt/HOMEBBS.CFG"}, "HOMEBBS", Unset,
       Default, true, "@/home/.config/zt/HOMEBBS.CFG", {"@/bin/HOMEBBS.CFG", "@/home/.config/zt/HOMEBBS.CFG"}},
      {"XDG_CONFIG_HOME empty: ~/.config/zt", {"home/.config/zt/HOMEBBS.CFG"}, "HOMEBBS", Val(""), Default, true,
       "@/home/.config/zt/HOMEBBS.CFG", {"@/bin/HOMEBBS.CFG", "@/home/.config/zt/HOMEBBS.CFG"}},
      {"XDG_CONFIG_HOME relative: passed over", {"home/.config/zt/HOMEBBS.CFG"}, "HOMEBBS", Val("xdg"), Default,
       true, "@/home/.config/zt/HOMEBBS.CFG", {"@/bin/HOMEBBS.CFG", "@/home/.config/zt/HOMEBBS.CFG"}},
      {"XDG_CONFIG_HOME with a trailing slash", {"xdg/zt/HOMEBBS.CFG"}, "HOMEBBS", Val("@/xdg/"), Default, true,
       "@/xdg/zt/HOMEBBS.CFG", {"@/bin/HOMEBBS.CFG", "@/xdg/zt/HOMEBBS.CFG"}},
      {"neither XDG_CONFIG_HOME nor HOME: the system's next", {"etc/zt/HOMEBBS.CFG"}, "HOMEBBS", Unset, Unset, true,
       "@/etc/zt/HOMEBBS.CFG", {"@/bin/HOMEBBS.CFG", "@/etc/zt/HOMEBBS.CFG"}},
      {"found nowhere: every place named", {}, "HOMEBBS", Default, Default, false, "@/bin/HOMEBBS.CFG",
       {"@/bin/HOMEBBS.CFG", "@/xdg/zt/HOMEBBS.CFG", "@/etc/zt/HOMEBBS.CFG"}},
      // The ".CFG" rule holds in each place: the first place with either name wins.
      {"the name as typed in a later place", {"xdg/zt/HOMEBBS", "etc/zt/HOMEBBS.CFG"}, "HOMEBBS", Default, Default,
       true, "@/xdg/zt/HOMEBBS", {"@/bin/HOMEBBS.CFG", "@/xdg/zt/HOMEBBS"}},
      {"the name as typed before .CFG in one place", {"xdg/zt/HOMEBBS", "xdg/zt/HOMEBBS.CFG"}, "HOMEBBS", Default,
       Default, true, "@/xdg/zt/HOMEBBS", {"@/bin/HOMEBBS.CFG", "@/xdg/zt/HOMEBBS"}},
      {"a name with a dot gets no .CFG", {"xdg/zt/home.ini.CFG", "etc/zt/home.ini"}, "home.ini", Default, Default,
       true, "@/etc/zt/home.ini", {"@/bin/home.ini", "@/xdg/zt/home.ini", "@/etc/zt/home.ini"}},
      {"letter case as DOS matches it", {"xdg/zt/homebbs.cfg"}, "HOMEBBS", Default, Default, true,
       "@/xdg/zt/HOMEBBS.CFG", {"@/bin/HOMEBBS.CFG", "@/xdg/zt/HOMEBBS.CFG"}},
      {"a directory of the name is no file", {"xdg/zt/HOMEBBS.CFG/x", "etc/zt/HOMEBBS.CFG"}, "HOMEBBS", Default,
       Default, true, "@/etc/zt/HOMEBBS.CFG",
       {"@/bin/HOMEBBS.CFG", "@/xdg/zt/HOMEBBS.CFG", "@/etc/zt/HOMEBBS.CFG"}},
      // A "/" makes a path: no place is searched.
      {"absolute path as given", {"conf/home.CFG", "bin/home.CFG"}, "@/conf/home", Default, Default, true,
       "@/conf/home.CFG", {"@/conf/home.CFG"}},
      {"absolute path, missing", {"bin/home.CFG", "xdg/zt/home.CFG"}, "@/conf/home", Default, Default, false,
       "@/conf/home.CFG", {"@/conf/home.CFG"}},
      {"relative path from the current directory", {"run/conf/home.CFG", "bin/conf/home.CFG"}, "conf/home", Default,
       Default, true, "conf/home.CFG", {"conf/home.CFG"}},
      {"relative path, missing: not looked for by the program", {"bin/conf/home.CFG", "xdg/zt/conf/home.CFG"},
       "conf/home", Default, Default, false, "conf/home.CFG", {"conf/home.CFG"}},
      {"./ for a file of the current directory", {"run/HOMEBBS.CFG", "bin/HOMEBBS.CFG"}, "./HOMEBBS", Default,
       Default, true, "./HOMEBBS.CFG", {"./HOMEBBS.CFG"}},
      {"a dot in a directory of the path is no extension", {"run/conf.d/home.CFG"}, "conf.d/home", Default, Default,
       true, "conf.d/home.CFG", {"conf.d/home.CFG"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ConfigHomes homes;
    const std::string root = homes.Root.Path;
    MakeDirectory(root + "/run");
    for (const std::string& f : c.Files) WriteFileBytes(root + "/" + f, "BBS\r\n");
    auto apply = [&](const char* name, const Env& env) {
      if (env.How == Env::Unset) homes.SetEnv(name, std::nullopt);
      if (env.How == Env::Value) homes.SetEnv(name, At(env.Text, root));
    };
    apply("XDG_CONFIG_HOME", c.Xdg);
    apply("HOME", c.Home);
    InDirectory cwd(root + "/run");
    ConfigLookup found = FindConfig(root + "/bin/zt", At(c.Argument, root));
    EXPECT_EQ(found.Found, c.Found);
    EXPECT_EQ(found.Path, At(c.Path, root));
    std::vector<std::string> places;
    for (const std::string& p : c.Places) places.push_back(At(p, root));
    EXPECT_EQ(found.Places, places);
  }
}

TEST(ListPathFor, TheListBesideTheConfiguration) {
  struct Case {
    const char* Config;
    const char* List;
  } cases[] = {
      {"/etc/zt/HOMEBBS.CFG", "/etc/zt/HOMEBBS.LST"},
      {"/home/jane/.config/zt/homebbs", "/home/jane/.config/zt/homebbs.LST"},
      {"conf.d/home.ini", "conf.d/home.LST"},
      {"conf.d/home", "conf.d/home.LST"},
  };
  for (const Case& c : cases) EXPECT_EQ(ListPathFor(c.Config), c.List) << c.Config;
}
