// Every settings file README.md and the manual pages show is read by the
// programs: a document can never show what they refuse. An example is
// marked by the line before it, `<!-- example: NAME -->` in README (then a
// fenced block) or `.\" example: NAME` in a manual page (then .nf/.fi or
// .EX/.EE). Each is put in place of its file in the setup of examples/ (the
// files qwksync --init writes for jane), on a scratch "/home/jane", and the
// round's own checks must find nothing wrong.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "reply/reply_settings.h"
#include "setup/config.h"
#include "setup/run_values.h"
#include "support/scratch.h"
#include "support/shell_run.h"
#include "sync/round_checks.h"

namespace fs = std::filesystem;

namespace {

struct Example {
  std::string Document, Name, Text;
  int Line = 0;  // of the marker
};

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// The roff escapes an example may hold, as man shows them.
std::string Unescaped(const std::string& line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\' || i + 1 == line.size()) {
      out += line[i];
    } else if (line.compare(i, 4, "\\(dq") == 0) {
      out += '"';
      i += 3;
    } else if (line[i + 1] == '-' || line[i + 1] == '\\') {
      out += line[++i];
    } else if (line[i + 1] == 'e') {
      out += '\\';
      ++i;
    } else if (line[i + 1] == '&') {
      ++i;
    } else {
      out += line[i];
    }
  }
  return out;
}

bool IsBlockStart(const std::string& line, bool roff) {
  return roff ? line == ".nf" || line == ".EX" : line.starts_with("```");
}
bool IsBlockEnd(const std::string& line, bool roff) {
  return roff ? line == ".fi" || line == ".EE" : line.starts_with("```");
}

// The examples of one document; unmarked, a block that sets a server's
// name (a settings file the marker was forgotten for) is a fault.
std::vector<Example> ExamplesOf(const std::string& path, std::vector<std::string>& unmarked) {
  bool roff = !path.ends_with(".md");
  const std::string marker = roff ? ".\\\" example: " : "<!-- example: ";
  std::vector<std::string> lines = LinesOf(ReadFileBytes(path));
  std::vector<Example> found;
  std::string name;
  int marked_at = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].starts_with(marker)) {
      name = lines[i].substr(marker.size());
      if (!roff) name = name.substr(0, name.find(" -->"));
      marked_at = static_cast<int>(i + 1);
      continue;
    }
    if (!IsBlockStart(lines[i], roff)) continue;
    std::string text;
    for (++i; i < lines.size() && !IsBlockEnd(lines[i], roff); ++i)
      if (!roff || !lines[i].starts_with(".")) text += (roff ? Unescaped(lines[i]) : lines[i]) + "\n";
    if (!name.empty()) found.push_back({path, name, text, marked_at});
    else if (text.find("\nserver =") != std::string::npos || text.starts_with("server ="))
      unmarked.push_back(path + ":" + std::to_string(i));
    name.clear();
  }
  return found;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

// The directories and files a setup names, made under the scratch home.
void MakeWhatItNames(const std::string& config_dir) {
  std::vector<std::string> cfg = LinesOf(ReadFileBytes(config_dir + "/HOMEBBS.CFG"));
  std::vector<std::string> out = LinesOf(ReadFileBytes(config_dir + "/HOMEBBS.OUT"));
  std::vector<std::string> dirs;
  for (std::size_t n : {5u, 6u, 7u}) if (n < cfg.size()) dirs.push_back(cfg[n]);
  for (std::size_t n : {1u, 2u}) if (n < out.size()) dirs.push_back(out[n]);
  for (const std::string& d : dirs)
    if (!d.empty()) fs::create_directories(d);
  for (const std::string& line : LinesOf(ReadFileBytes(config_dir + "/HOMEBBS.NNTP"))) {
    if (!line.starts_with("password-file")) continue;
    std::string file = line.substr(line.find('=') + 1);
    file = file.substr(file.find_first_not_of(' '));
    if (file[0] != '/') file = config_dir + "/" + file;
    WriteFileBytes(file, "jane's password\n");
    ::chmod(file.c_str(), 0600);
  }
}

// What the round's checks say of the examples' setup with this example in
// place of its file; "" when nothing.
std::string FaultsWith(const Example* example) {
  ScratchDir home;
  WorkingDirectory here(home.Path);
  const std::string config_dir = home / ".config/zt";
  auto onto_home = [&](std::string text) {
    text = Replaced(text, "/home/jane", home.Path);
    return Replaced(text, "/usr/bin/qwkzip", ZT_QWKZIP_BINARY);
  };
  for (const auto& e : fs::directory_iterator(ZT_SOURCE_DIR "/examples"))
    if (e.is_regular_file() && e.path().filename().string().starts_with("HOMEBBS."))
      WriteFileBytes(config_dir + "/" + e.path().filename().string(), onto_home(ReadFileBytes(e.path())));
  if (example) WriteFileBytes(config_dir + "/" + example->Name, onto_home(example->Text));
  MakeWhatItNames(config_dir);
  RunValues.ConfigPath = config_dir + "/HOMEBBS.CFG";
  std::string said;
  try {
    ReadConfig();
    for (const std::string& fault : RoundSetupFaults(RunValues.ConfigPath)) said += fault + "\n";
  } catch (const RunEnded&) {
    said = RunEndMessage;
  }
  RunValues.ConfigPath.clear();
  return said;
}

std::vector<std::string> Documents() {
  std::vector<std::string> docs = {ZT_SOURCE_DIR "/README.md"};
  for (const auto& e : fs::directory_iterator(ZT_SOURCE_DIR "/doc")) {
    std::string ext = e.path().extension().string();
    if (ext.size() == 2 && ext[1] >= '1' && ext[1] <= '8') docs.push_back(e.path().string());
  }
  return docs;
}

TEST(DocumentExamples, TheExamplesDirectoryIsAWholeSetup) { EXPECT_EQ(FaultsWith(nullptr), ""); }

TEST(DocumentExamples, EverySettingsFileShownIsRead) {
  std::vector<std::string> unmarked;
  std::vector<std::string> kinds;
  for (const std::string& doc : Documents())
    for (const Example& e : ExamplesOf(doc, unmarked)) {
      EXPECT_EQ(FaultsWith(&e), "") << e.Document << ":" << e.Line << ": the example " << e.Name << ":\n" << e.Text;
      kinds.push_back(e.Name.substr(e.Name.find('.')));
    }
  EXPECT_EQ(unmarked, std::vector<std::string>{}) << "settings shown without an example marker";
  // The markers are found at all: each kind of file is shown somewhere.
  for (const char* kind : {".CFG", ".LST", ".NNTP", ".OUT"})
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << kind;
}

TEST(DocumentExamples, ARefusedExampleIsCaught) {
  Example bad{"test", "HOMEBBS.NNTP", "server = news.example.net\nfirst-fetch = 100  # newest\n", 1};
  EXPECT_NE(FaultsWith(&bad).find("a comment after the value"), std::string::npos);
  Example eleven{"test", "HOMEBBS.CFG", "a\nb\nc\nHOMEBBS\ne\n\n\n\n\n\n/bin/true\n", 1};
  EXPECT_NE(FaultsWith(&eleven).find("11 lines; a configuration has 12"), std::string::npos);
}

}  // namespace
