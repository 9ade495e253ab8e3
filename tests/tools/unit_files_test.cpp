// The systemd user units of examples/: they parse, systemd accepts them
// where it can be asked, and the round they run makes a packet with the
// configuration in ~/.config/zt.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/round_fixture.h"
#include "support/run_fixture.h"
#include "support/scratch.h"
#include "support/shell_run.h"

namespace fs = std::filesystem;

namespace {

using Unit = std::map<std::string, std::map<std::string, std::string>>;  // section, key, value

// Reads a unit file the way systemd's own parser does for these simple
// files: comments, blank lines, [Section] and Key=Value. The problems found
// are appended to problems.
Unit ParseUnit(const std::string& text, std::string& problems) {
  Unit unit;
  std::string section;
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::string where = "line " + std::to_string(number) + ": ";
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line.front() == '[') {
      if (line.back() != ']' || line.size() < 3) problems += where + "a section header without ]\n";
      section = line.substr(1, line.size() - 2);
      if (unit.count(section)) problems += where + "section [" + section + "] again\n";
      unit[section];
      continue;
    }
    std::size_t equals = line.find('=');
    if (section.empty()) problems += where + "a setting before the first section\n";
    if (equals == std::string::npos || equals == 0) {
      problems += where + "not Key=Value\n";
      continue;
    }
    std::string key = line.substr(0, equals);
    std::string value = line.substr(equals + 1);
    if (key.find_first_of(" \t") != std::string::npos || value.empty() || value[0] == ' ')
      problems += where + "blanks around '=' or an empty value\n";
    if (unit[section].count(key)) problems += where + key + " set twice\n";
    unit[section][key] = value;
  }
  return unit;
}

// Every section and key a file may hold; anything else is a typing error
// that systemd would only warn about and ignore.
void ExpectOnlyKnownSettings(const Unit& unit, const std::map<std::string, std::set<std::string>>& known,
                             const std::string& file) {
  for (const auto& [section, settings] : unit) {
    auto allowed = known.find(section);
    if (allowed == known.end()) {
      ADD_FAILURE() << file << ": unknown section [" << section << "]";
      continue;
    }
    for (const auto& [key, value] : settings)
      EXPECT_TRUE(allowed->second.count(key)) << file << ": [" << section << "] " << key;
  }
}

std::string UnitText(const char* name) { return ReadFileBytes(std::string(ZT_SOURCE_DIR "/examples/") + name); }

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The units in a scratch directory, the service running the built qwksync
// in place of /usr/bin/qwksync (systemd checks that the program exists).
void WriteUnitsWithBuiltProgram(const ScratchDir& dir, const std::string& service_text) {
  std::string service = service_text;
  std::size_t at = service.find("ExecStart=/usr/bin/qwksync ");
  ASSERT_NE(at, std::string::npos);
  service.replace(at, std::string("ExecStart=/usr/bin/qwksync").size(), std::string("ExecStart=") + QWKSYNC_BINARY);
  WriteFileBytes(dir / "zt.service", service);
  WriteFileBytes(dir / "zt.timer", UnitText("zt.timer"));
}

ShellResult Verify(const ScratchDir& dir, const std::string& files) {
  MakeDirectory(dir / "runtime");
  return RunShell("cd " + ShellQuote(dir.Path) + " && XDG_RUNTIME_DIR=" + ShellQuote(dir / "runtime") +
                  " systemd-analyze --user --man=no verify " + files);
}

}  // namespace

TEST(UnitFiles, ParseAndHoldOnlyKnownSettings) {
  std::string problems;
  Unit service = ParseUnit(UnitText("zt.service"), problems);
  Unit timer = ParseUnit(UnitText("zt.timer"), problems);
  ASSERT_EQ(problems, "");
  ExpectOnlyKnownSettings(service, {{"Unit", {"Description", "Documentation"}}, {"Service", {"Type", "ExecStart"}}},
                          "zt.service");
  ExpectOnlyKnownSettings(
      timer, {{"Unit", {"Description", "Documentation"}}, {"Timer", {"OnCalendar", "Persistent"}}, {"Install", {"WantedBy"}}},
      "zt.timer");
  // A run ends by itself; the timer starts the service of its own name.
  EXPECT_EQ(service["Service"]["Type"], "oneshot");
  EXPECT_EQ(timer["Install"]["WantedBy"], "timers.target");
  EXPECT_FALSE(timer["Timer"].count("Unit"));
  EXPECT_FALSE(timer["Timer"]["OnCalendar"].empty());
  std::vector<std::string> command = Words(service["Service"]["ExecStart"]);
  EXPECT_EQ(command, (std::vector<std::string>{"/usr/bin/qwksync", "HOMEBBS"}));

  // The parser itself finds what it is there to find.
  for (const char* broken : {"Type=oneshot\n", "[Service]\nExecStart\n", "[Service]\nType = oneshot\n",
                             "[Service\n", "[Service]\nType=a\nType=b\n", "[Service]\nType=\n"}) {
    std::string found;
    ParseUnit(broken, found);
    EXPECT_NE(found, "") << broken;
  }
}

// The service's command, as the user's systemd runs it: HOME set, the
// configuration and list in ~/.config/zt, any current directory; the round
// runs the zt and the qwkfetch (here a stand-in) installed beside qwksync.
TEST(UnitFiles, ServiceCommandMakesThePacketWithTheUsersConfiguration) {
  if (RunShell("command -v zip && command -v unzip && command -v flock").ExitCode != 0)
    GTEST_SKIP() << "zip, unzip or flock is not installed";
  std::string problems;
  Unit service = ParseUnit(UnitText("zt.service"), problems);
  std::vector<std::string> command = Words(service["Service"]["ExecStart"]);
  ASSERT_GE(command.size(), 2u);
  ScratchDir home;
  WriteExampleData(home.Path, home / ".config/zt", ZT_QWKZIP_BINARY);
  std::string arguments;
  for (std::size_t i = 1; i < command.size(); ++i) arguments += " " + ShellQuote(command[i]);
  MakeDirectory(home / "bin");
  CopyFileTo(ZT_BINARY, home / "bin/zt");
  CopyFileTo(QWKSYNC_BINARY, home / "bin/qwksync");
  WriteFetcherStandIn(home / "bin/qwkfetch");
  ShellResult r = RunShell("cd / && env -i HOME=" + ShellQuote(home.Path) + " PATH=/usr/bin:/bin timeout 60 " +
                           ShellQuote(home / "bin/qwksync") + arguments);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  ShellResult listing = RunShell("unzip -l " + ShellQuote(home / "qwk/HOMEBBS.QWK"));
  EXPECT_NE(listing.Out.find(" MESSAGES.DAT\n"), std::string::npos) << listing.Out << listing.Err;
}

TEST(UnitFiles, SystemdAcceptsThem) {
  if (RunShell("command -v systemd-analyze").ExitCode != 0)
    GTEST_SKIP() << "systemd-analyze is not installed: the units are checked by the parser test only";
  ScratchDir dir;
  WriteUnitsWithBuiltProgram(dir, UnitText("zt.service"));
  ShellResult r = Verify(dir, "zt.service zt.timer");
  if (r.Err.find("Failed to initialize manager") != std::string::npos)
    GTEST_SKIP() << "systemd-analyze cannot start a user manager here: " << r.Err;
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err, "");

  // And it refuses a unit with a fault, so its answer above means something.
  WriteFileBytes(dir / "zt.timer", "[Timer]\nOnCalendar=every morning\n");
  r = Verify(dir, "zt.timer");
  EXPECT_NE(r.ExitCode, 0) << r.Err;
}
