#include "support/post_site.h"

#include <sys/stat.h>

PostSite::PostSite(int port, const std::string& user) {
  MakeDirectory(News);
  MakeDirectory(Root / "mail");
  WriteFileBytes(Config, "Home BBS\nSpringfield\n555-0100\nHOMEBBS\nJohn Doe\n\n\n\n\n\n\n\n");
  WriteFileBytes(Root / "zt/HOMEBBS.OUT", "john@zt.home.arpa\n" + News + "/\n" + Root / "mail" + "/\n\n");
  std::string settings = "server = 127.0.0.1\nport = " + std::to_string(port) + "\ntls = off\ntimeout = 5\n";
  if (!user.empty()) {
    WriteFileBytes(Root / "zt/password", PostSitePassword + "\n");
    ::chmod((Root / "zt/password").c_str(), 0600);
    settings += "user = " + user + "\npassword-file = password\n";
  }
  WriteFileBytes(Root / "zt/HOMEBBS.NNTP", settings);
}

ShellResult PostSite::Post() const {
  return RunShell("HOME=" + ShellQuote(Root.Path) + " timeout 60 " + ShellQuote(QWKPOST_BINARY) + " " +
                  ShellQuote(Config));
}

std::string PostSiteArticle(const std::string& subject, const std::string& id_line) {
  return "From: John Doe <john@zt.home.arpa>\nNewsgroups: misc.test\nSubject: " + subject + "\n" + id_line +
         "\nbody of " + subject + "\n.a line with a leading dot\n";
}
