#include "support/leafnode_server.h"

#include <unistd.h>

#include <cstdlib>

#include "nntp/nntp_connection.h"
#include "support/background_process.h"
#include "support/loopback_nntp.h"
#include "support/shell_run.h"
#include "support/wait_for.h"

namespace {

std::string PackagesDir() {
  const char* dir = std::getenv("ZT_NEWS_PACKAGES");
  return dir && *dir ? dir : "/var/cache/zt-tests";
}

// The shell's words that run a command in leafnode's namespace.
std::string InNamespace(const LeafnodeServer& s) { return "unshare -m sh " + ShellQuote(s.Dir / "namespace.sh") + " "; }

bool Greets(int port) {
  NntpSettings settings = LoopbackNntpSettings(port, 5, "leafnode.NNTP");
  NntpConnection c;
  try {
    NntpOpen(c, settings);
  } catch (const NntpFailure&) {
    return false;
  }
  NntpClose(c);
  return true;
}

}  // namespace

std::string LeafnodeMissing() {
  const std::string root = PackagesDir() + "/leafnode";
  // .unpacked: unpack_packages of scripts/test finished with it.
  if (!PathExists(root + "/.unpacked") || !PathExists(root + "/usr/sbin/leafnode"))
    return "leafnode is not unpacked in " + root + " (scripts/test downloads and unpacks it)";
  // Unpacked, not installed: nothing brought in the libraries it needs.
  ShellResult libraries = RunShell("ldd " + ShellQuote(root + "/usr/sbin/leafnode") + " " +
                                   ShellQuote(root + "/usr/sbin/fetchnews") + " | grep 'not found'");
  if (libraries.ExitCode == 0) return "leafnode's libraries are missing: " + libraries.Out;
  if (::geteuid() != 0) return "not root (leafnode runs in a mount namespace of its own)";
  if (RunShell("command -v socat && id news").ExitCode != 0) return "no socat or no user news";
  if (RunShell("unshare -m true").ExitCode != 0) return "unshare -m does not work here";
  return "";
}

std::string StartLeafnode(LeafnodeServer& s, int upstream_port) {
  s.Root = PackagesDir() + "/leafnode";
  MakeDirectory(s.Dir / "etc");
  MakeDirectory(s.Dir / "etc/leafnode");
  MakeDirectory(s.Dir / "spool");
  // The corpus is of 1993: no age limit to speak of (maxage may not pass
  // expire). A name of its own, which leafnode insists on.
  WriteFileBytes(s.Dir / "etc/leafnode/config", "server = 127.0.0.1\nport = " + std::to_string(upstream_port) +
                                                   "\nexpire = 100000\nmaxage = 100000\n"
                                                   "hostname = leafnode.zt.home.arpa\n");
  WriteFileBytes(s.Dir / "namespace.sh", "mount --bind " + ShellQuote(s.Dir / "etc") + " /etc/news && mount --bind " +
                                             ShellQuote(s.Dir / "spool") + " /var/spool/news && exec \"$@\"\n");
  ShellResult own = RunShell("chown -R root:news " + ShellQuote(s.Dir / "etc") + " && chmod 750 " +
                             ShellQuote(s.Dir / "etc/leafnode") + " && chmod 640 " + ShellQuote(s.Dir / "etc/leafnode/config") +
                             " && chown news:news " + ShellQuote(s.Dir / "spool"));
  if (own.ExitCode != 0) return "cannot give leafnode its files: " + own.Err;
  ShellResult active = RunShell("timeout 60 " + InNamespace(s) + ShellQuote(s.Root + "/usr/sbin/fetchnews") + " -f -w -q");
  if (active.ExitCode != 0) return "fetchnews -f failed: " + active.Out + active.Err;
  for (int attempt = 0; attempt < 4; ++attempt) {
    int port = FreeLoopbackPort();
    s.Pid = StartBackground("/usr/bin/unshare",
                            {"-m", "sh", s.Dir / "namespace.sh", "socat",
                             "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr,fork",
                             "EXEC:" + s.Root + "/usr/sbin/leafnode,nofork"},
                            {}, s.Dir / "socat.out");
    if (WaitFor([&] { return Greets(port); }, 10000)) {
      s.Port = port;
      return "";
    }
    StopBackground(s.Pid);
    s.Pid = -1;
  }
  return "leafnode did not greet through socat: " + ReadFileBytes(s.Dir / "socat.out");
}

std::string LeafnodeFetch(LeafnodeServer& s) {
  ShellResult r = RunShell("timeout 60 " + InNamespace(s) + ShellQuote(s.Root + "/usr/sbin/fetchnews") + " -w -q");
  return r.ExitCode == 0 ? "" : "fetchnews failed: " + r.Out + r.Err;
}

LeafnodeServer::~LeafnodeServer() {
  if (Pid > 0) StopBackground(Pid);
}
