#include "support/inn_reader.h"

#include <sstream>

namespace {

// The lines of a dialogue without their CR.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

std::string ArticleOnServer(const InnServer& server, const std::string& message_id) {
  std::vector<std::string> lines = Lines(InnDialogue(server, "ARTICLE " + message_id + "\r\nQUIT\r\n"));
  std::string article;
  bool in = false;
  for (const std::string& line : lines) {
    if (!in) {
      in = line.rfind("220 ", 0) == 0;
      continue;
    }
    if (line == ".") return article;
    article += (line.rfind("..", 0) == 0 ? line.substr(1) : line) + "\n";
  }
  return "";
}

std::vector<OverviewLine> OverviewOnServer(const InnServer& server, const std::string& group) {
  std::vector<OverviewLine> overview;
  bool in = false;
  for (const std::string& line : Lines(InnDialogue(server, "GROUP " + group + "\r\nOVER 1-\r\nQUIT\r\n"))) {
    if (!in) {
      in = line.rfind("224 ", 0) == 0;
      continue;
    }
    if (line == ".") break;
    std::vector<std::string> fields;
    std::istringstream f(line);
    for (std::string field; std::getline(f, field, '\t');) fields.push_back(field);
    if (fields.size() > 4) overview.push_back({fields[1], fields[4]});
  }
  return overview;
}

std::vector<std::string> MessageIdsOnServer(const InnServer& server, const std::string& group) {
  std::vector<std::string> ids;
  for (const OverviewLine& line : OverviewOnServer(server, group)) ids.push_back(line.MessageId);
  return ids;
}

std::string FieldOf(const std::string& article, const std::string& name) {
  for (const std::string& line : Lines(article)) {
    if (line.empty()) break;
    if (line.compare(0, name.size() + 2, name + ": ") == 0) return line.substr(name.size() + 2);
  }
  return "";
}

std::string NntpSettingsText(const InnServer& server, const std::string& more) {
  return "server = 127.0.0.1\nport = " + std::to_string(server.Port) + "\ntls = off\n" + more;
}

std::string InewsFor(const InnServer& server, const std::string& dir) {
  std::string inews = RunShell("command -v inews || echo " + server.Bin + "/inews").Out;
  while (!inews.empty() && inews.back() == '\n') inews.pop_back();
  std::string path = dir + "/inews";
  WriteExecutable(path, "#!/bin/sh\nINNCONF=" + ShellQuote(server.Root / "etc/inn.conf") + " exec " +
                            ShellQuote(inews) + " -p " + std::to_string(server.Port) + " \"$@\"\n");
  return path;
}

PostingTree::PostingTree(const InnServer& server) {
  for (const std::string& dir : {News, Mail, Sent}) MakeDirectory(dir);
  WriteFileBytes(Config, "Home BBS\nSpringfield\n555-0100\nHOMEBBS\nJohn Doe\n" + Root / "spool/" + "\n" +
                             Root / "work/" + "\n" + Root / "out/" + "\n\n\n\n\n");
  WriteFileBytes(Root / "zt/HOMEBBS.OUT", "john@" + std::string(InnDomain) + "\n" + News + "/\n" + Mail + "/\n\n");
  WriteFileBytes(Root / "zt/HOMEBBS.NNTP", NntpSettingsText(server));
  WriteExecutable(Root / "sendmail", "#!/bin/sh\nn=0\nwhile [ -e " + ShellQuote(Sent) + "/$n.mail ]; do n=$((n + 1)); done\n"
                                     "exec cat > " + ShellQuote(Sent) + "/$n.mail\n");
}

ShellResult PostingTree::Post(const std::string& environment) const {
  return RunShell("QWKPOST_SENDMAIL=" + ShellQuote(Root / "sendmail") + " " + environment + " timeout 60 " +
                  ShellQuote(QWKPOST_BINARY) + " " + ShellQuote(Config));
}
