#include "support/sn_server.h"

#include <cstdlib>

#include "nntp/nntp_connection.h"
#include "support/background_process.h"
#include "support/group_count.h"
#include "support/loopback_nntp.h"
#include "support/run_program.h"
#include "support/shell_run.h"
#include "support/wait_for.h"

namespace {

std::string PackagesDir() {
  const char* dir = std::getenv("ZT_NEWS_PACKAGES");
  return dir && *dir ? dir : "/var/cache/zt-tests";
}

std::vector<std::string> SnEnvironment(const SnServer& s) {
  return {"SNROOT=" + s.Spool, "PATH=" + s.Root + "/usr/sbin:/usr/bin:/bin", "POSTING_OK="};
}

NntpSettings To(int port) {
  return LoopbackNntpSettings(port, 10, "sn.NNTP");
}

}  // namespace

std::string SnMissing() {
  const std::string root = PackagesDir() + "/sn";
  if (!PathExists(root + "/usr/sbin/snntpd.bin"))
    return "sn is not unpacked in " + root + " (scripts/test downloads and unpacks it)";
  if (RunShell("command -v socat").ExitCode != 0) return "no socat (Debian package socat)";
  return "";
}

std::string StartSn(SnServer& s, const std::vector<std::string>& groups) {
  s.Root = PackagesDir() + "/sn";
  MakeDirectory(s.Spool);
  // snntpd hands a POST to $SNROOT/.SNPOST when there is one: the package's
  // SNPOST with the package's programs first on the PATH (the PATH given
  // to the server may come after the test's own).
  WriteFileBytes(s.Spool + "/.SNPOST", "#!/bin/sh\nPATH=" + s.Root + "/usr/sbin:/usr/bin:/bin\nexport PATH\nexec " +
                                           s.Root + "/usr/sbin/SNPOST \"$@\"\n");
  RunShell("chmod 755 " + ShellQuote(s.Spool + "/.SNPOST"));
  for (const std::string& group : groups) {
    ProgramResult made = RunProgram(s.Root + "/usr/sbin/snnewgroup", {group}, s.Dir.Path, SnEnvironment(s), 20000);
    if (made.ExitCode != 0) return "snnewgroup " + group + " failed: " + made.Stdout + made.Stderr;
  }
  for (int attempt = 0; attempt < 4; ++attempt) {
    int port = FreeLoopbackPort();
    s.Pid = StartBackground("/usr/bin/socat",
                            {"TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr,fork",
                             "EXEC:" + s.Root + "/usr/sbin/snntpd.bin -t 60"},
                            SnEnvironment(s), s.Dir / "socat.out");
    bool greets = WaitFor(
        [&] {
          NntpConnection c;
          try {
            NntpOpen(c, To(port));
          } catch (const NntpFailure&) {
            return false;
          }
          NntpClose(c);
          return true;
        },
        10000);
    if (greets) {
      s.Port = port;
      return "";
    }
    StopBackground(s.Pid);
    s.Pid = -1;
  }
  return "snntpd did not greet through socat: " + ReadFileBytes(s.Dir / "socat.out");
}

std::string SnStore(SnServer& s, const std::vector<std::string>& articles) {
  std::string wire;
  for (const std::string& a : articles) {
    std::size_t at = 0;
    while (at < a.size()) {
      std::size_t end = a.find('\n', at);
      if (end == std::string::npos) end = a.size();
      std::string line = a.substr(at, end - at);
      if (!line.empty() && line[0] == '.') wire += '.';
      wire += line + "\r\n";
      at = end + 1;
    }
    wire += ".\r\n";
  }
  WriteFileBytes(s.Dir / "store.in", wire);
  ShellResult r = RunShell("cd " + ShellQuote(s.Dir.Path) + " && SNROOT=" + ShellQuote(s.Spool) + " PATH=" +
                           ShellQuote(s.Root + "/usr/sbin") + ":/usr/bin:/bin snstore < store.in");
  return r.ExitCode == 0 ? "" : "snstore failed: " + r.Out + r.Err;
}

int SnCountInGroup(const SnServer& s, const std::string& group, const std::string& message_id) {
  return MessageIdCountInGroup(s.Port, group, message_id);
}

SnServer::~SnServer() {
  if (Pid > 0) StopBackground(Pid);
}
