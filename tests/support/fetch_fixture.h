#pragma once
// The pieces of the qwkfetch tests: a configuration (CONFIG, CONFIG.LST,
// CONFIG.NNTP) in a scratch directory, runs of the built qwkfetch, and a
// reader of the spool files it wrote.
#include <map>
#include <string>
#include <vector>

#include "support/scratch.h"
#include "support/shell_run.h"

struct FetchSite {
  ScratchDir Dir;
  std::string Config = Dir / "HOMEBBS.CFG";
  std::string Spool = Dir / "spool";  // without the "/"
};

// Writes the configuration (spool, work and output directories in the
// scratch directory, made), the list of groups and the settings text.
void WriteFetchSite(FetchSite& site, const std::vector<std::string>& groups, const std::string& settings);
// "server = 127.0.0.1", "port = N", "tls = off" and the further lines.
std::string PlainSettings(int port, const std::string& more = "");
// Runs qwkfetch on the site's configuration (env: assignments put before it).
ShellResult RunQwkfetch(const FetchSite& site, const std::string& env = "");

struct SpooledArticle {
  std::string File;  // the spool file's name
  std::string Text;  // the article as read from the spool: its quoting (">From", blanks after cuts) undone
};
// Every article of the spool files qwkfetch wrote ("fetch-*"), in byte order
// of the files; Fault names what is out of form (a hidden file left, a file
// not made of "From qwkfetch" articles).
struct SpoolContents {
  std::vector<SpooledArticle> Articles;
  std::string Fault;
};
SpoolContents ReadFetchSpool(const std::string& spool_dir);
// Message-ID -> how many times the spool holds it.
std::map<std::string, int> IdCounts(const SpoolContents& spool);
// The article as the test server keeps it: a carriage return at the end of
// a line goes when it is offered (the line ends become CR LF).
std::string AsServed(const std::string& article);
// The body of an article: everything after the header's empty line.
std::string BodyOf(const std::string& article);
// A helper script of tests/support that listens on a free port of 127.0.0.1
// and prints it first: its process, ended with the object.
struct ScriptServer {
  ScratchDir Dir;
  int Port = 0;
  int Pid = 0;
  ~ScriptServer();
};
// Starts "python3 tests/support/SCRIPT ARGUMENTS"; "" once it listens, else
// why not.
std::string StartScriptServer(ScriptServer& server, const std::string& script, const std::string& arguments);
// tests/support/fault_proxy.py in front of the server's port: it relays one
// connection until `blocks` data blocks came, then closes, stalls or sends
// garbage (mode). Ended with the object.
using FaultProxy = ScriptServer;
// "" once it listens, else why not.
std::string StartFaultProxy(FaultProxy& proxy, int server_port, const std::string& mode, int blocks);
// The numbered corpus articles readdressed to the groups, with the ids
// "<fetch-TAG-N@zt.home.arpa>", for N from first on.
std::vector<std::string> CorpusArticles(const std::string& groups, const std::string& tag, int first, int count);
