#include "support/run_fixture.h"

#include <algorithm>
#include <filesystem>

const std::string PlainUsageText =
    "Usage: ZT config_file in/out /index\n"
    "Examples:\n"
    "   Convert articles to QWK:    ZT HOMEBBS /in /index\n"
    "   Convert REP to articles:    ZT HOMEBBS /out\n";
std::string NoReplyPacketLine(const std::string& root) { return "No reply packet: " + root + "/qwk/HOMEBBS.REP\n"; }

std::vector<std::string> ExampleConfigLines(const std::string& root) {
  std::string dir = root + "/";
  return {"Example News Hub", "Springfield", "+1 555 0100", "HOMEBBS", "Jane Reader", dir + "spool/",
          dir + "work/", dir + "qwk/", "reserved", "reserved", dir + "test-archiver", "reserved"};
}

std::string JoinLines(const std::vector<std::string>& lines, std::string_view line_end) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    // The last line gets its end too; an empty list gives an empty text.
    text += line_end;
  }
  return text;
}

std::string ZtNamed(std::string_view lines) {
  std::string named;
  for (std::size_t at = 0; at < lines.size();) {
    std::size_t end = std::min(lines.find('\n', at), lines.size() - 1) + 1;
    named += "zt: " + std::string(lines.substr(at, end - at));
    at = end;
  }
  return named;
}

void WriteExampleSetup(const std::string& root, const std::string& config_name) {
  WriteFileBytes(root + "/" + config_name, JoinLines(ExampleConfigLines(root), "\r\n"));
  MakeDirectory(root + "/spool");
  MakeDirectory(root + "/work");
  MakeDirectory(root + "/qwk");
  // The script creates or empties the file named by its first argument and packs nothing.
  WriteExecutable(root + "/test-archiver", "#!/bin/sh\n: > \"$1\"\n");
}

void WriteExampleData(const std::string& data, const std::string& config_dir, const std::string& archiver) {
  std::filesystem::copy(ZT_SOURCE_DIR "/examples/spool", data + "/spool");
  MakeDirectory(data + "/work");
  MakeDirectory(data + "/qwk");
  WriteFileBytes(config_dir + "/HOMEBBS.CFG",
                 JoinLines({"Example News Hub", "Springfield", "+1 555 0100", "HOMEBBS", "Jane Reader", data + "/spool/",
                            data + "/work/", data + "/qwk/", "", "", archiver, ""},
                           "\n"));
  WriteFileBytes(config_dir + "/HOMEBBS.LST", ReadFileBytes(ZT_SOURCE_DIR "/examples/HOMEBBS.LST"));
  // What a round checks before it starts; a stand-in fetcher does not read it.
  WriteFileBytes(config_dir + "/HOMEBBS.NNTP", "server = 127.0.0.1\ntls = off\n");
}
