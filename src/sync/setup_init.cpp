#include "sync/setup_init.h"

#include <algorithm>
#include <optional>

#include "base/run_end.h"
#include "io/file_queries.h"
#include "nntp/nntp_connection.h"
#include "nntp/nntp_settings.h"
#include "os/environment.h"
#include "os/whole_file.h"
#include "os/secret_input.h"
#include "os/std_streams.h"
#include "os/user_account.h"
#include "sync/round_programs.h"
#include "sync/setup_files.h"

namespace {

std::string NewFileReason(const OsError& error) {
  return error.Errno == EEXIST ? "it exists already" : OsErrorReason(error);
}

void Say(const std::string& line) { WriteAll(1, "qwksync: " + line + "\n"); }
void Complain(const std::string& line) { WritePlainStderr("qwksync: " + line + "\n"); }

// $NAME when it is an absolute path, else HOME's fallback (XDG base
// directories).
std::string BaseDirectory(const char* name, const std::string& home, const char* fallback) {
  std::optional<std::string> value = EnvironmentValue(name);
  std::string dir = value && value->starts_with("/") ? *value : home + "/" + fallback;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

// Each directory of the path that does not exist is made; those made are
// added to made, in order.
std::string MakeDirectories(const std::string& path, std::vector<std::string>& made) {
  for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    std::string prefix = path.substr(0, at);
    if (!prefix.empty() && !IsDirectory(prefix)) {
      if (OsError e = CreateDirectory(prefix)) return OsErrorText(e);
      made.push_back(prefix);
    }
    if (at == std::string::npos) return "";
  }
}

struct Undo {
  std::vector<std::string> Files, Directories;
  void Run() const {
    for (auto f = Files.rbegin(); f != Files.rend(); ++f) RemoveIfThere(*f);
    for (auto d = Directories.rbegin(); d != Directories.rend(); ++d) RemoveEmptyDirectory(*d);
  }
};

// The server tried as a round will: "" when every group is there.
std::string TryServer(const SetupRequest& request, const std::string& nntp_path) {
  NntpSettings settings = ReadNntpSettings(nntp_path);
  NntpConnection c;
  std::vector<std::string> missing;
  try {
    NntpOpen(c, settings);
    for (const std::string& group : request.Groups) {
      NntpReply reply = NntpCommand(c, "GROUP " + group);
      if (reply.Code == 411) missing.push_back(group);
      else if (reply.Code != 211)
        throw NntpFailure{"the server answered GROUP " + group + " with \"" + reply.Text + "\""};
    }
    NntpClose(c);
  } catch (const NntpFailure& failure) {
    NntpClose(c);
    std::string hint = failure.Reason.find("names no user") != std::string::npos
                           ? " (give your account on the server with --user NAME)"
                           : "";
    return failure.Reason + hint;
  }
  if (missing.empty()) return "";
  std::string list;
  for (const std::string& g : missing) list += (list.empty() ? "" : ", ") + g;
  return "the server has no group " + list + " (its list: LIST ACTIVE, or your news reader)";
}

void PrintNextSteps(const SetupPaths& paths, const std::string& name) {
  std::string round = "qwksync " + name;
  // The commands in one column, their descriptions beside them.
  auto row = [&](const std::string& command, const std::string& what) {
    return "  " + command + std::string(std::max<std::size_t>(round.size(), 2) + 3 - command.size(), ' ') + what + "\n";
  };
  Say("set up " + name + ": " + paths.ConfigDir + "/" + name + ".CFG, .LST, .NNTP and .OUT");
  WriteAll(1, "Next steps:\n" + row(round, "fetches the news and makes " + paths.OutputDir + name + ".QWK") +
                     row("mm", "reads it (MultiMail); the replies you write there are posted by the next round") +
                     "Every morning, with cron (crontab -e):\n"
                     "  30 5 * * * " + ProgramBesideUs("qwksync") + " " + name + "\n"
                     "or with a systemd user timer: the zt.service and zt.timer examples (man qwksync).\n");
}

}  // namespace

int RunSetupInit(const SetupRequest& request) {
  std::optional<std::string> home = EnvironmentValue("HOME");
  if (!home || !home->starts_with("/")) {
    Complain("HOME is not set to an absolute directory: the setup has nowhere to go");
    return 1;
  }
  SetupPaths paths = SetupPathsFor(request.Name, BaseDirectory("XDG_CONFIG_HOME", *home, ".config") + "/zt",
                                   BaseDirectory("XDG_DATA_HOME", *home, ".local/share") + "/zt", *home);
  SetupFacts facts;
  facts.FullName = DosUserFullName();
  facts.Archiver = ProgramBesideUs("qwkzip");
  facts.From = request.From;
  if (facts.From.empty()) facts.From = EnvironmentValue("EMAIL").value_or("");
  if (facts.From.empty()) facts.From = DosLoginName() + "@" + DosHostName();
  std::vector<SetupFile> files = SetupFilesFor(request, paths, facts);

  for (const std::string& path : SetupTakenPaths(request, paths, files))
    if (FileExists(path) || IsDirectory(path)) {
      Complain(path + " exists already: nothing was written (choose another NAME, or remove it first)");
      return 1;
    }
  std::string password;
  if (!request.User.empty()) {
    std::string error;
    password = DosReadSecret("Password of " + request.User + " at " + request.Server.Host + ": ", error);
    if (!error.empty()) {
      Complain(error + ": nothing was written");
      return 1;
    }
    files.push_back({paths.PasswordFile, password + "\n", 0600});
  }

  Undo undo;
  std::string error;
  for (const std::string& dir : SetupDirectories(paths))
    if (error.empty()) error = MakeDirectories(dir, undo.Directories);
  for (const SetupFile& file : files) {
    if (!error.empty()) break;
    if (std::string e = NewFileReason(WriteNewFile(file.Path, file.Text, file.Mode)); !e.empty())
      error = "cannot write " + file.Path + ": " + e;
    else
      undo.Files.push_back(file.Path);
  }
  if (error.empty()) {
    Say("trying " + request.Server.Host + " port " + std::to_string(request.Server.Port) + " with " +
        std::to_string(request.Groups.size()) + (request.Groups.size() == 1 ? " group" : " groups"));
    try {
      error = TryServer(request, paths.NntpFile);
    } catch (const RunEnded&) {
      error = RunEndMessage;  // the settings written were refused
    }
  }
  if (!error.empty()) {
    undo.Run();
    Complain(error);
    Complain("nothing was kept: run the same command again once that is mended");
    return 1;
  }
  PrintNextSteps(paths, request.Name);
  return 0;
}
