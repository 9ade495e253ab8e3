#include "sync/round_checks.h"

#include "base/run_end.h"
#include "nntp/nntp_settings.h"
#include "os/child_process.h"
#include "os/file_names.h"
#include "os/whole_file.h"
#include "os/std_streams.h"
#include "reply/reply_settings.h"
#include "setup/config.h"
#include "setup/config_paths.h"

namespace {

// The lines of the file, whatever its line ends; -1 when it cannot be read.
long LineCount(const std::string& path) {
  std::string text;
  // The name as zt will open it, letter case matched as DOS does.
  if (ReadWholeFile(path, text, {Links::Follow, NoSizeCap, NameMatching::DosCase}).Error) return -1;
  long lines = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++lines;
  if (!text.empty() && text.back() != '\n' && text.back() != '\r') ++lines;
  return lines;
}

void CheckDirectory(std::vector<std::string>& faults, const std::string& where, const std::string& dir) {
  std::string shown = dir.empty() ? "(the current directory)" : "'" + dir + "'";
  if (!dir.empty() && dir.back() != '/') {
    faults.push_back(where + ": " + shown + " must end with \"/\": write " + dir + "/");
    return;
  }
  std::string why = DirectoryWritability(dir);
  if (why == "no such directory")
    faults.push_back(where + ": no such directory " + shown + ": make it (mkdir -p " + dir + ") or name another");
  else if (!why.empty())
    faults.push_back(where + ": " + shown + " is " + why + ": name a directory you may write in");
}

void CheckReplySettings(std::vector<std::string>& faults, const std::string& config_path) {
  std::string out = OutPathFor(config_path);
  if (!IsReadableFile(out)) return;  // no replies are set up
  ReplySettingsRecord settings;
  try {
    settings = ReadReplySettings(out);
  } catch (const RunEnded& end) {
    // The reader names the file alone for an address that does not read,
    // and adds the reason when the file itself failed.
    if (end.Unshown != "Unable to open OUT file: " + out) faults.push_back(end.Unshown);
    else faults.push_back(out + ":1 (your e-mail address) holds no address: write yours there, jane@example.org for example");
    return;
  }
  if (settings.NewsDir.empty())
    faults.push_back(out + ":2 (news directory) is empty: name the directory zt /out writes articles into");
  else
    CheckDirectory(faults, out + ":2 (news directory)", settings.NewsDir);
  if (!settings.MailDir.empty()) CheckDirectory(faults, out + ":3 (mail directory)", settings.MailDir);
}

}  // namespace

std::vector<std::string> RoundSetupFaults(const std::string& config_path) {
  std::vector<std::string> faults;
  long lines = LineCount(config_path);
  if (lines >= 0 && lines < 12)
    faults.push_back(config_path + ": " + std::to_string(lines) +
                     " lines; a configuration has 12 (zt(1), or qwksync --init writes a whole one)");
  if (Config.BbsId.Empty())
    faults.push_back(config_path + ":4 (packet name) is empty: give the packet's name, HOMEBBS for example");
  CheckDirectory(faults, config_path + ":6 (spool directory)", Config.SpoolDir.Str());
  CheckDirectory(faults, config_path + ":7 (work directory)", Config.WorkDir.Str());
  CheckDirectory(faults, config_path + ":8 (output directory)", Config.OutputDir.Str());
  // zt starts it without a search path: a bare name is taken from the
  // current directory.
  std::string archiver = Config.ArchiverPath.Str();
  std::string runs = archiver.find('/') == std::string::npos ? "./" + archiver : archiver;
  if (lines >= 11 && !ProgramFound(runs))
    faults.push_back(config_path + ":11 (archiver): cannot find the program '" + archiver +
                     "': give qwkzip's full path (command -v qwkzip shows it)");
  std::string list = ListPathFor(config_path);
  if (!IsReadableFile(list)) faults.push_back(list + ": cannot read it: list the groups to fetch there, one a line");
  std::string nntp = NntpSettingsPathFor(config_path);
  if (!IsReadableFile(nntp)) {
    faults.push_back(nntp + ": cannot read it: name the news server there (server = news.example.net; zt-nntp(5))");
  } else {
    try {
      ReadNntpSettings(nntp);
    } catch (const RunEnded&) {
      faults.push_back(RunEndMessage);  // already "FILE:LINE: what is wrong"
    }
  }
  CheckReplySettings(faults, config_path);
  return faults;
}

bool RoundMayStart(const std::string& config_path) {
  std::vector<std::string> faults = RoundSetupFaults(config_path);
  for (const std::string& fault : faults) WritePlainStderr("qwksync: " + fault + "\n");
  if (!faults.empty()) WritePlainStderr("qwksync: nothing was done: mend the setup and run the round again\n");
  return faults.empty();
}
