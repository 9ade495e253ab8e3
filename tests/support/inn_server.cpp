#include "support/inn_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <algorithm>

#include "support/background_process.h"
#include "support/run_program.h"
#include "support/shell_run.h"
#include "support/wait_for.h"

namespace {

std::string Prefix() {
  const char* p = std::getenv("ZT_INN_PREFIX");
  return p && *p ? p : "";
}

std::string BinDirectory() { return Prefix() + "/usr/lib/news/bin"; }

// What every INN program of the instance needs in its environment.
std::vector<std::string> InnEnvironment(const InnServer& s) {
  std::vector<std::string> env = {"INNCONF=" + s.Root / "etc/inn.conf"};
  if (!Prefix().empty()) env.push_back("LD_LIBRARY_PATH=" + Prefix() + "/usr/lib/news");
  return env;
}

bool Executable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

std::string FindStunnel() {
  for (const char* p : {"/usr/bin/stunnel4", "/usr/bin/stunnel", "/usr/sbin/stunnel4", "/usr/sbin/stunnel"})
    if (Executable(p)) return p;
  return "";
}

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A plain socket to 127.0.0.1:port (or, with a path, to a local socket); -1
// when it cannot connect.
int ConnectTcp(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int ConnectLocal(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  if (path.size() >= sizeof a.sun_path) {
    ::close(fd);
    return -1;
  }
  std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads into buffer until it holds a whole line (returned without CR LF and
// taken out of buffer), the peer closes or the deadline passes ("" then and
// ok false).
std::string ReadLine(int fd, std::string& buffer, std::int64_t deadline, bool& ok) {
  for (;;) {
    std::size_t end = buffer.find("\r\n");
    if (end != std::string::npos) {
      std::string line = buffer.substr(0, end);
      buffer.erase(0, end + 2);
      ok = true;
      return line;
    }
    int wait = static_cast<int>(std::max<std::int64_t>(0, deadline - NowMs()));
    pollfd p{fd, POLLIN, 0};
    char chunk[8192];
    ssize_t n = -1;
    if (::poll(&p, 1, wait) == 1) n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) {
      ok = false;
      return "";
    }
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
}

std::string HeaderValue(std::string_view article, std::string_view name) {
  std::size_t pos = 0;
  while (pos < article.size()) {
    std::size_t end = article.find('\n', pos);
    if (end == std::string_view::npos) end = article.size();
    std::string_view line = article.substr(pos, end - pos);
    if (line.empty() || line == "\r") break;
    if (line.size() > name.size() && line[name.size()] == ':' &&
        std::equal(name.begin(), name.end(), line.begin(),
                   [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
      std::string value(line.substr(name.size() + 1));
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\r')) value.pop_back();
      return value;
    }
    pos = end + 1;
  }
  return "";
}

// The article as sent over NNTP: CR LF line ends, leading dots doubled, the
// terminating line.
std::string WireForm(std::string_view article) {
  std::string out;
  out.reserve(article.size() + article.size() / 20 + 8);
  std::size_t pos = 0;
  while (pos < article.size()) {
    std::size_t end = article.find('\n', pos);
    std::size_t stop = end == std::string_view::npos ? article.size() : end;
    std::string_view line = article.substr(pos, stop - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.front() == '.') out += '.';
    out.append(line);
    out += "\r\n";
    pos = stop + 1;
  }
  out += ".\r\n";
  return out;
}

std::string InnConf(const InnServer& s, int port, const InnOptions& o) {
  const std::string& r = s.Root.Path;
  std::string conf = "domain: " + std::string(InnDomain) + "\npathhost: inn." + InnDomain +
                     "\nserver: 127.0.0.1\nport: " + std::to_string(port) +
                     "\nbindaddress: 127.0.0.1\nartcutoff: 0\nmta: \"/bin/false %s\"\n"
                     "mailcmd: /bin/false\novmethod: tradindexed\nhismethod: hisv6\nenableoverview: true\n"
                     "wireformat: true\nstoreonxref: true\nnoreader: false\nreaderswhenstopped: false\n"
                     "doinnwatch: false\ndocnfsstat: false\nnnrpdloadlimit: 0\n"
                     "runasuser: news\nrunasgroup: news\n"
                     "pathnews: " + r + "\npathbin: " + s.Bin + "\npathcontrol: " + s.Bin + "/control\n"
                     "pathfilter: " + r + "/filter\npathetc: " + r + "/etc\npathdb: " + r + "/db\npathrun: " + r +
                     "/run\npathlog: " + r + "/log\npathhttp: " + r + "/http\npathspool: " + r +
                     "/spool\npatharticles: " + r + "/spool/articles\npathoverview: " + r +
                     "/spool/overview\npathincoming: " + r + "/spool/incoming\npathtmp: " + r +
                     "/spool/incoming/tmp\npathoutgoing: " + r + "/spool/outgoing\npatharchive: " + r +
                     "/spool/archive\n";
  if (o.StartTls)
    conf += "tlscafile: " + s.Certificates.CaFile + "\ntlscertfile: " + s.Certificates.CertFile +
            "\ntlskeyfile: " + s.Certificates.KeyFile + "\n";
  return conf;
}

const char* OpenReaders =
    "auth \"everyone\" {\n  hosts: \"*\"\n  default: \"<reader>\"\n}\n"
    "access \"everyone\" {\n  users: \"<reader>\"\n  newsgroups: \"*\"\n  access: RPA\n}\n";

// Waits for innd (or the front) to take a connection on the port and, for
// innd, to greet; false when the process ended or the time passed first.
bool Greets(int pid, int port, bool want_greeting) {
  return WaitFor(
      [&] {
        if (!BackgroundRunning(pid)) return true;
        int fd = ConnectTcp(port);
        if (fd < 0) return false;
        bool ok = true;
        std::string buffer;
        std::string line = want_greeting ? ReadLine(fd, buffer, NowMs() + 3000, ok) : "200";
        ::close(fd);
        return ok && line.rfind("20", 0) == 0;
      },
      15000) &&
         BackgroundRunning(pid);
}

}  // namespace

std::string InnMissing() {
  if (::geteuid() != 0) return "a private INN needs root (innd gives itself to the user news)";
  for (const char* program : {"innd", "nnrpd", "ctlinnd", "makedbz"})
    if (!Executable(BinDirectory() + "/" + program))
      return BinDirectory() + "/" + program + " is missing (Debian package inn2)";
  if (!::getpwnam("news")) return "there is no user news";
  return "";
}

std::string StunnelMissing() {
  if (FindStunnel().empty()) return "stunnel (Debian package stunnel4) is not installed";
  if (RunShell("command -v openssl").ExitCode != 0) return "openssl is not installed";
  return "";
}

int InnLoad::Taken() const { return static_cast<int>(std::count(Codes.begin(), Codes.end(), 235)); }

std::string StartInn(InnServer& s, const InnOptions& o) {
  s.Bin = BinDirectory();
  const std::string& r = s.Root.Path;
  ::chmod(r.c_str(), 0755);  // innd runs as news and must reach it
  for (const char* dir : {"etc", "db", "run", "log", "filter", "http", "spool/articles", "spool/overview",
                          "spool/incoming/tmp", "spool/outgoing", "spool/archive"})
    MakeDirectory(s.Root / dir);
  if (o.StartTls) {
    std::string made = MakeTestCertificates(s.Root / "tls", o.CertificateNames, s.Certificates);
    if (!made.empty()) return made;
  }
  WriteFileBytes(s.Root / "etc/storage.conf", "method tradspool {\n  newsgroups: *\n  class: 0\n}\n");
  WriteFileBytes(s.Root / "etc/newsfeeds", "ME:!*/!local::\n");
  // No peers: every TCP connection is a reader's, handed to nnrpd; articles
  // come in over the local socket only.
  WriteFileBytes(s.Root / "etc/incoming.conf", "");
  WriteFileBytes(s.Root / "etc/readers.conf", OpenReaders);
  WriteFileBytes(s.Root / "etc/expire.ctl", "/remember/:11\n*:A:never:never:never\n");
  std::string active = "control 0000000000 0000000001 n\ncontrol.cancel 0000000000 0000000001 n\n"
                       "junk 0000000000 0000000001 n\n";
  std::string descriptions;
  for (const std::string& g : o.Groups) {
    active += g + " 0000000000 0000000001 y\n";
    descriptions += g + "\tA group of the test.\n";
  }
  WriteFileBytes(s.Root / "db/active", active);
  WriteFileBytes(s.Root / "db/active.times", "");
  WriteFileBytes(s.Root / "db/newsgroups", descriptions);
  WriteFileBytes(s.Root / "db/history", "");

  std::string failure;
  for (int attempt = 0; attempt < 4; ++attempt) {
    int port = FreeLoopbackPort();
    WriteFileBytes(s.Root / "etc/inn.conf", InnConf(s, port, o));
    // makedbz, like innd, works as the user news.
    ShellResult own = RunShell("chown -R news:news " + ShellQuote(r));
    if (own.ExitCode != 0) return "cannot give the instance to the user news: " + own.Err;
    ProgramResult dbz = RunProgram(s.Bin + "/makedbz", {"-i", "-o"}, s.Root / "db", InnEnvironment(s), 20000);
    if (dbz.ExitCode != 0) return "makedbz failed: " + dbz.Stdout + dbz.Stderr;
    int pid = StartBackground(s.Bin + "/innd", {"-f", "-c", "0"}, InnEnvironment(s), s.Root / "log/innd.out");
    if (pid < 0) return "innd could not be started";
    if (Greets(pid, port, true)) {
      s.Pid = pid;
      s.Port = port;
      return "";
    }
    StopBackground(pid);
    failure = "innd did not greet on port " + std::to_string(port) + ": " + ReadFileBytes(s.Root / "log/errlog") +
              ReadFileBytes(s.Root / "log/innd.out");
  }
  return failure;
}

InnLoad LoadArticles(InnServer& s, const std::vector<std::string>& articles) {
  InnLoad load;
  int fd = ConnectLocal(s.Root / "run/nntpin");
  if (fd < 0) {
    load.Error = "cannot reach innd's local socket";
    return load;
  }
  std::string buffer;
  bool ok = true;
  auto deadline = [] { return NowMs() + 20000; };
  std::string line = ReadLine(fd, buffer, deadline(), ok);
  if (!ok || line.rfind("20", 0) != 0) {
    ::close(fd);
    load.Error = "innd did not greet on its local socket: " + line;
    return load;
  }
  for (std::size_t i = 0; i < articles.size(); ++i) {
    std::string id = HeaderValue(articles[i], "Message-ID");
    if (id.empty()) {
      load.Error = "article " + std::to_string(i) + " has no Message-ID";
      break;
    }
    // innd's local socket takes IHAVE, not the streaming commands.
    if (SendAll(fd, "IHAVE " + id + "\r\n")) line = ReadLine(fd, buffer, deadline(), ok);
    if (ok && line.rfind("335", 0) == 0 && SendAll(fd, WireForm(articles[i])))
      line = ReadLine(fd, buffer, deadline(), ok);
    if (!ok) {
      load.Error = "innd gave no answer to article " + std::to_string(i);
      break;
    }
    load.Codes.push_back(std::atoi(line.c_str()));
  }
  SendAll(fd, "QUIT\r\n");
  ::close(fd);
  return load;
}

std::string CancelArticle(InnServer& s, std::string_view message_id) {
  ProgramResult r = RunProgram(s.Bin + "/ctlinnd", {"-t", "20", "cancel", std::string(message_id)}, s.Root.Path,
                               InnEnvironment(s), 30000);
  if (r.ExitCode != 0) return "ctlinnd cancel failed: " + r.Stdout + r.Stderr;
  return "";
}

std::string RequireAuthinfo(InnServer& s, const std::string& user, const std::string& password) {
  // The password reaches openssl on its standard input, from a file of the
  // owner alone, never on a command line.
  std::string secret = s.Root / "etc/password.in";
  WriteFileBytes(secret, password + "\n");
  ::chmod(secret.c_str(), 0600);
  ShellResult hash = RunShell("openssl passwd -6 -stdin <" + ShellQuote(secret));
  ::unlink(secret.c_str());
  if (hash.ExitCode != 0 || hash.Out.empty()) return "openssl passwd failed: " + hash.Err;
  while (!hash.Out.empty() && hash.Out.back() == '\n') hash.Out.pop_back();
  std::string passwd = s.Root / "etc/passwd";
  WriteFileBytes(passwd, user + ":" + hash.Out + "\n");
  WriteFileBytes(s.Root / "etc/readers.conf",
                 "auth \"users\" {\n  hosts: \"*\"\n  auth: \"ckpasswd -f " + passwd +
                     "\"\n}\naccess \"users\" {\n  users: \"" + user +
                     "\"\n  newsgroups: \"*\"\n  access: RPA\n}\n");
  ShellResult own = RunShell("chown news:news " + ShellQuote(passwd) + " " + ShellQuote(s.Root / "etc/readers.conf") +
                             " && chmod 0640 " + ShellQuote(passwd));
  if (own.ExitCode != 0) return "cannot give the password list to news: " + own.Err;
  return "";
}

std::string StartTlsFront(InnServer& s, const std::string& names) {
  std::string stunnel = FindStunnel();
  if (stunnel.empty()) return "stunnel is not installed";
  std::string made = MakeTestCertificates(s.Root / "front", names, s.Certificates);
  if (!made.empty()) return made;
  std::string failure;
  for (int attempt = 0; attempt < 4; ++attempt) {
    int port = FreeLoopbackPort();
    std::string conf = s.Root / "front/stunnel.conf";
    WriteFileBytes(conf, "foreground = yes\npid =\n[nntps]\naccept = 127.0.0.1:" + std::to_string(port) +
                             "\nconnect = 127.0.0.1:" + std::to_string(s.Port) + "\ncert = " + s.Certificates.CertFile +
                             "\nkey = " + s.Certificates.KeyFile + "\n");
    int pid = StartBackground(stunnel, {conf}, {}, s.Root / "front/stunnel.log");
    if (pid < 0) return "stunnel could not be started";
    if (Greets(pid, port, false)) {
      s.TlsPid = pid;
      s.TlsPort = port;
      return "";
    }
    StopBackground(pid);
    failure = "stunnel did not listen: " + ReadFileBytes(s.Root / "front/stunnel.log");
  }
  return failure;
}

std::string InnDialogue(const InnServer& s, std::string_view commands, int timeout_ms) {
  int fd = ConnectTcp(s.Port);
  if (fd < 0) return "";
  std::string said, buffer;
  bool ok = true;
  std::int64_t deadline = NowMs() + timeout_ms;
  said = ReadLine(fd, buffer, deadline, ok) + "\r\n";
  if (ok && SendAll(fd, commands)) {
    char chunk[8192];
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      int wait = static_cast<int>(std::max<std::int64_t>(0, deadline - NowMs()));
      if (::poll(&p, 1, wait) != 1) break;
      ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      buffer.append(chunk, static_cast<std::size_t>(n));
    }
    said += buffer;
  }
  ::close(fd);
  return said;
}

InnServer::~InnServer() {
  StopBackground(TlsPid);
  if (Pid > 0) {
    // innd ends at once when told so; on SIGTERM alone it lingers.
    RunProgram(Bin + "/ctlinnd", {"-t", "10", "shutdown", "the test ended"}, Root.Path, InnEnvironment(*this), 15000);
    WaitFor([&] { return !BackgroundRunning(Pid); }, 5000);
    StopBackground(Pid);
  }
}
