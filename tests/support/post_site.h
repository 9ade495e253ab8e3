#pragma once
// The files of qwkpost CONFIG for a server of the test's own on a port of
// 127.0.0.1: HOMEBBS.CFG, .OUT and .NNTP, the news directory empty; with a
// user, the password (PostSitePassword) in an owner-only file.
#include <string>

#include "support/scratch.h"
#include "support/shell_run.h"

inline const std::string PostSitePassword = "s3cret-Pw";

struct PostSite {
  ScratchDir Root;
  std::string Config = Root / "zt/HOMEBBS.CFG";
  std::string News = Root / "news";
  explicit PostSite(int port, const std::string& user = "");
  // qwkpost CONFIG, with HOME the site's own.
  ShellResult Post() const;
  std::string Rejected(const std::string& name) const { return News + "/rejected/" + name; }
};

// An article to misc.test from john@zt.home.arpa; id_line is its
// Message-ID line with its LF, or "".
std::string PostSiteArticle(const std::string& subject, const std::string& id_line);
