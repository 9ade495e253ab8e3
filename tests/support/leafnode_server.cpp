/*
 * Runs leafnode on a private spool, one process per NNTP session, and gives tests two ways to post
 * to it. StartLeafnode must come first: it makes the directories, the configuration and the Poster
 * script, which pipes an article straight into a session. ListenForInews then adds a background
 * listener that starts the same session command for TCP clients, and a wrapper that points inews
 * at its port. LeafnodeSession and QueuedArticles show what the server answered and stored.
 */
#include "support/leafnode_server.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "support/shell_run.h"
#include "support/wait_for.h"

namespace fs = std::filesystem;

namespace {

// The command that runs one leafnode session on the private directories.
std::string SessionCommand(const LeafnodeServer& s) {
  // The two quoted paths after the script become its $0 and $1. The mounts exist only inside the
  // new namespace and vanish with the session. The exec lets leafnode take over the shell's
  // standard input, so callers can append a redirection or put the command at the end of a pipe.
  return "timeout 20 unshare --mount sh -c 'mount --bind \"$0\" /var/spool/news && mount --bind \"$1\" "
         "/etc/news/leafnode && exec leafnode' " +
         ShellQuote(s.Spool) + " " + ShellQuote(s.Config);
}

}  // namespace

std::string LeafnodeMissing() {
  if (RunShell("command -v leafnode").ExitCode != 0) return "leafnode (Debian package leafnode) is not installed";
  if (::geteuid() != 0) return "a private leafnode spool needs root (a mount namespace of its own)";
  // The bind mounts need both directories to exist as mount points.
  if (!fs::is_directory("/var/spool/news") || !fs::is_directory("/etc/news/leafnode"))
    return "leafnode's /var/spool/news or /etc/news/leafnode is missing";
  // Tried for real, since even root can be denied a new namespace, for example in a container.
  if (RunShell("unshare --mount true").ExitCode != 0) return "unshare --mount is refused here";
  return "";
}

std::string StartLeafnode(LeafnodeServer& s) {
  for (const char* dir : {"leaf.node", "message.id", "out.going", "temp.files", "failed.postings",
                          "interesting.groups"})
    MakeDirectory(s.Spool + "/" + dir);
  MakeDirectory(s.Config);
  // Names under .invalid are reserved and do not resolve, so the configured upstream cannot be a
  // real server.
  WriteFileBytes(s.Config + "/config",
                 "server = news.invalid\nexpire = 20\nhostname = leafnode." + std::string(LeafnodeDomain) + "\n");
  // Comes after the directories are made, so that the recursive change of owner covers them.
  ShellResult own = RunShell("chown -R news:news " + ShellQuote(s.Spool));
  if (own.ExitCode != 0) return "cannot give the spool to the user news: " + own.Err;
  // The article with CR LF line ends and leading dots doubled, then the
  // server's answers; only "240" after POST is success.
  WriteExecutable(s.Poster, "#!/bin/sh\n"
                            "answers=$( { printf 'MODE READER\\r\\nPOST\\r\\n'; sed -e 's/^\\./../' -e 's/$/\\r/';"
                            " printf '.\\r\\nQUIT\\r\\n'; } | " +
                                SessionCommand(s) +
                                " 2>&1)\n"
                                "printf '%s\\n' \"$answers\" >>" +
                                ShellQuote(s.Log) +
                                "\n"
                                "case $answers in *\"340 \"*\"240 \"*) exit 0 ;; esac\n"
                                "printf '%s\\n' \"$answers\" >&2\n"
                                "exit 1\n");
  // A session that just quits proves that the mounts, configuration and ownership work. In NNTP
  // 200 greets a client that may post, while 201 would refuse posting.
  std::string greeting = LeafnodeSession(s, "QUIT\r\n");
  if (greeting.rfind("200 ", 0) != 0) return "leafnode did not greet: " + greeting;
  return "";
}

std::string LeafnodeSession(const LeafnodeServer& s, const std::string& commands) {
  std::string input = s.Root / "session.in";
  // The input file is shared by all sessions of this server and overwritten each time, so calls
  // must not overlap.
  WriteFileBytes(input, commands);
  ShellResult r = RunShell(SessionCommand(s) + " <" + ShellQuote(input));
  // The exit code is not looked at; a failed start shows up as error text in the returned replies.
  return r.Out + r.Err;
}

std::vector<std::string> QueuedArticles(const LeafnodeServer& s) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(s.Spool + "/out.going")) names.push_back(e.path().string());
  // Directory order is unspecified; sorting the paths gives the articles in file name order on
  // every run.
  std::sort(names.begin(), names.end());
  std::vector<std::string> articles;
  for (const std::string& name : names) articles.push_back(ReadFileBytes(name));
  return articles;
}

std::string InewsMissing() {
  if (RunShell("command -v inews").ExitCode != 0) return "inews (Debian package inn2-inews) is not installed";
  if (RunShell("command -v python3").ExitCode != 0) return "python3 is not installed";
  return "";
}

std::string ListenForInews(LeafnodeServer& s) {
  std::string port_file = s.Root / "port", pid_file = s.Root / "bridge.pid";
  // All three streams of the listener are redirected, so it keeps none of the calling shell's
  // open. $! is the process ID of timeout, which passes a SIGTERM on to python3 and ends a
  // forgotten listener after 300 seconds.
  RunShell("timeout 300 python3 " + ShellQuote(ZT_SOURCE_DIR "/tests/support/nntp_bridge.py") + " 120 sh -c " +
           ShellQuote(SessionCommand(s)) + " >" + ShellQuote(port_file) + " 2>" + ShellQuote(s.Root / "bridge.err") +
           " </dev/null & echo $! >" + ShellQuote(pid_file));
  // The foreground echo has written this file by the time RunShell returns; the port file comes
  // from the background process and has to be waited for.
  s.BridgePid = std::atoi(ReadFileBytes(pid_file).c_str());
  // Waiting for the line end, not just for some bytes, avoids reading a half-written port number.
  if (!WaitFor([&] { return ReadFileBytes(port_file).find('\n') != std::string::npos; }, 10000))
    return "the listener did not start: " + ReadFileBytes(s.Root / "bridge.err");
  std::string port = ReadFileBytes(port_file);
  port.pop_back();
  // inews wants its own inn.conf with these set; "domain" makes its Sender.
  WriteFileBytes(s.Root / "inn.conf", "domain: " + std::string(LeafnodeDomain) +
                                          "\nserver: 127.0.0.1\npathhost: leafnode." + LeafnodeDomain +
                                          "\nmta: \"/bin/false %s\"\npathnews: /usr/lib/news\n"
                                          "hismethod: hisv6\novmethod: tradindexed\n");
  // The full path is looked up now and written into the wrapper. The wrapper is itself named inews
  // and meant to be first on the PATH, so a bare name there would call the wrapper again.
  std::string inews = RunShell("command -v inews").Out;
  while (!inews.empty() && inews.back() == '\n') inews.pop_back();
  MakeDirectory(s.Root / "bin");
  WriteExecutable(s.Inews, "#!/bin/sh\nINNCONF=" + ShellQuote(s.Root / "inn.conf") + " exec " + ShellQuote(inews) +
                               " -p " + port + " \"$@\"\n");
  return "";
}

LeafnodeServer::~LeafnodeServer() {
  // The test for > 0 matters: kill with 0 would signal the test's own process group, and 0 is the
  // value when no listener was started.
  if (BridgePid > 0) ::kill(BridgePid, SIGTERM);
}
