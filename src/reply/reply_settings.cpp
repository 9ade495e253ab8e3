#include "reply/reply_settings.h"
#include "base/run_end.h"

#include "base/paths.h"
#include "base/text.h"
#include "io/text_file.h"
#include "io/file_error_stop.h"
#include "setup/run_values.h"
#include "io/dos_codes.h"


namespace {
// A directory joined to file names: a value without its "/" would put the
// files beside the directory instead of in it.
std::string DirectoryValue(std::string_view line) {
  std::string dir(Trim(line));
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}
}  // namespace

std::string OutPathFor(std::string_view config_path) { return WithoutExtension(config_path) + ".OUT"; }

ReplySettingsRecord ReadReplySettings(const std::string& path) {
  ReplySettingsRecord settings;
  TextFileReader file;
  if (!OpenTextFile(file, path, RunValues.PlainFileFailures)) {
    if (file.OpenError == DosFileNotFound && !file.PlainFailures) StopRun("Unable to open OUT file: " + path);
    StopRun("Unable to open OUT file: " + OpenFailureText(file));
  }
  std::string lines[4];
  for (std::string& line : lines) {
    if (TextFileAtEnd(file)) break;
    line = ReadTextLine(file, 255);
  }
  CloseTextFile(file);
  settings.Address = std::string(Trim(lines[0]));
  settings.NewsDir = DirectoryValue(lines[1]);
  settings.MailDir = DirectoryValue(lines[2]);
  settings.Organization = std::string(Trim(lines[3]));
  std::size_t at = settings.Address.find('@');
  // A bare address: it stands between "<" and ">" in every From.
  bool bare = settings.Address.find_first_of(" \t<>,;\"()") == std::string::npos;
  if (!bare || at == std::string::npos || at == 0 || at + 1 == settings.Address.size())
    StopRun("Unable to open OUT file: " + path);
  return settings;
}
