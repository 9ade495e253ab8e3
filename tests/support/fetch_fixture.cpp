#include "support/fetch_fixture.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

#include "support/corpus.h"
#include "support/inn_server.h"
#include "support/wait_for.h"

namespace fs = std::filesystem;

void WriteFetchSite(FetchSite& site, const std::vector<std::string>& groups, const std::string& settings) {
  for (const char* d : {"spool", "work", "qwk"}) MakeDirectory(site.Dir / d);
  WriteFileBytes(site.Config, "Fetch Test\nNowhere\n+1 555 0100\nHOMEBBS\nJane Reader\n" + site.Spool + "/\n" +
                                  site.Dir / "work" + "/\n" + site.Dir / "qwk" + "/\nreserved\nreserved\n" +
                                  ZT_QWKZIP_BINARY "\nreserved\n");
  std::string list;
  for (const std::string& g : groups) list += g + "\n";
  WriteFileBytes(site.Dir / "HOMEBBS.LST", list);
  WriteFileBytes(site.Dir / "HOMEBBS.NNTP", settings);
}

std::string PlainSettings(int port, const std::string& more) {
  return "server = 127.0.0.1\nport = " + std::to_string(port) + "\ntls = off\ntimeout = 20\n" + more;
}

ShellResult RunQwkfetch(const FetchSite& site, const std::string& env) {
  return RunShell(env + (env.empty() ? "" : " ") + "timeout 300 " + ShellQuote(QWKFETCH_BINARY) + " " +
                  ShellQuote(site.Config));
}

namespace {
constexpr std::string_view Mark = "From qwkfetch ";

// The spool form's marks at the places where zt's reader begins a line,
// taken off: every 255 characters of a physical line, from its end, so that
// the places before stay where they are.
std::string LineUnmarked(std::string_view line, bool header) {
  std::string out(line);
  for (std::size_t at = (out.size() - 1) / 255 * 255;; at -= 255) {
    if (header && at > 0 && out[at] == ' ') out.erase(at, 1);
    std::size_t n = out.find_first_not_of('>', at);
    if (!header && n != at && n != std::string::npos && out.compare(n, 5, "From ") == 0) out.erase(at, 1);
    if (at == 0) break;
  }
  return out;
}

// Undoes the quoting of the header lines or of the body.
std::string Unquoted(std::string_view text, bool header) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    out += line.empty() ? std::string() : LineUnmarked(line, header);
    if (end < text.size()) out += '\n';
    at = end + 1;
  }
  return out;
}
}  // namespace

SpoolContents ReadFetchSpool(const std::string& spool_dir) {
  SpoolContents out;
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(spool_dir)) {
    std::string name = e.path().filename().string();
    if (name.rfind(".fetch-", 0) == 0) out.Fault += "hidden file left: " + name + "; ";
    if (name.rfind("fetch-", 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string text = ReadFileBytes(spool_dir + "/" + name);
    if (text.rfind(Mark, 0) != 0) {
      out.Fault += name + " does not begin with a From line; ";
      continue;
    }
    // Articles end with an empty line before the next From line (quoted
    // in bodies) or the end of the file.
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t start = text.find('\n', at) + 1;
      std::size_t next = text.find("\n\n" + std::string(Mark), start - 1);
      std::size_t end = next == std::string::npos ? text.size() - 1 : next + 1;
      if (text.compare(end, 1, "\n") != 0) out.Fault += name + ": an article without its empty line; ";
      std::string article = text.substr(start, end - start);
      std::size_t header_end = article.find("\n\n");
      if (header_end == std::string::npos) header_end = article.size();
      const std::size_t body = std::min(article.size(), header_end + 2);
      out.Articles.push_back(
          {name, Unquoted(article.substr(0, body), true) + Unquoted(article.substr(body), false)});
      at = end + 1;
    }
  }
  return out;
}

std::string AsServed(const std::string& article) {
  std::string out;
  for (std::size_t i = 0; i < article.size(); ++i)
    if (!(article[i] == '\r' && (i + 1 == article.size() || article[i + 1] == '\n'))) out += article[i];
  return out;
}

std::string BodyOf(const std::string& article) {
  std::size_t at = article.find("\n\n");
  return at == std::string::npos ? "" : article.substr(at + 2);
}

std::map<std::string, int> IdCounts(const SpoolContents& spool) {
  std::map<std::string, int> counts;
  for (const SpooledArticle& a : spool.Articles) {
    std::size_t at = a.Text.find("\nMessage-ID: ");
    std::size_t end = at == std::string::npos ? at : a.Text.find('\n', at + 1);
    ++counts[at == std::string::npos ? "(none)" : a.Text.substr(at + 13, end - at - 13)];
  }
  return counts;
}

std::vector<std::string> CorpusArticles(const std::string& groups, const std::string& tag, int first, int count) {
  std::vector<std::string> files = CorpusArticleFiles();
  std::vector<std::string> out;
  if (files.empty()) return out;
  for (int n = first; n < first + count; ++n)
    out.push_back(ReaddressedArticle(ReadFileBytes(files[static_cast<std::size_t>(n) % files.size()]), groups,
                                     "<fetch-" + tag + "-" + std::to_string(n) + "@" + InnDomain + ">"));
  return out;
}

ScriptServer::~ScriptServer() {
  if (Pid > 0) ::kill(Pid, SIGTERM);  // timeout passes it on to the script
}

std::string StartScriptServer(ScriptServer& server, const std::string& script, const std::string& arguments) {
  const std::string port_file = server.Dir / "port", pid_file = server.Dir / "pid";
  RunShell("timeout 150 python3 " + ShellQuote(ZT_SOURCE_DIR "/tests/support/" + script) + " " + arguments + " >" +
           ShellQuote(port_file) + " 2>" + ShellQuote(server.Dir / "err") + " </dev/null & echo $! >" +
           ShellQuote(pid_file));
  server.Pid = std::atoi(ReadFileBytes(pid_file).c_str());
  if (!WaitFor([&] { return ReadFileBytes(port_file).find('\n') != std::string::npos; }, 10000))
    return script + " did not start: " + ReadFileBytes(server.Dir / "err");
  server.Port = std::atoi(ReadFileBytes(port_file).c_str());
  return "";
}

std::string StartFaultProxy(FaultProxy& proxy, int server_port, const std::string& mode, int blocks) {
  return StartScriptServer(proxy, "fault_proxy.py",
                           std::to_string(server_port) + " " + mode + " " + std::to_string(blocks));
}
