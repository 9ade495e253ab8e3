#pragma once
// The private INN as posters and readers of the tests meet it: what it holds
// (an article by its Message-ID, the Message-IDs of a group), the settings
// file that points our programs at it, INN's own inews set up for it, and a
// qwkpost CONFIG set-up that posts to it.
#include <string>
#include <vector>

#include "support/inn_server.h"
#include "support/scratch.h"
#include "support/shell_run.h"

// The article (LF line ends, dots undone) the server holds under the
// Message-ID; "" when it has none.
std::string ArticleOnServer(const InnServer& server, const std::string& message_id);
// The group's overview (OVER), in number order: each article's subject and
// Message-ID.
struct OverviewLine {
  std::string Subject, MessageId;
};
std::vector<OverviewLine> OverviewOnServer(const InnServer& server, const std::string& group);
// The Message-IDs of the group's articles, in number order.
std::vector<std::string> MessageIdsOnServer(const InnServer& server, const std::string& group);
// A header field of an article (LF or CR LF line ends); "" when absent.
std::string FieldOf(const std::string& article, const std::string& name);
// CONFIG.NNTP for the server: plain NNTP on 127.0.0.1 (loopback), with the
// further lines.
std::string NntpSettingsText(const InnServer& server, const std::string& more = "");
// INN's inews, posting to the server: a wrapper named inews in dir (to put
// first on the PATH) that gives it the instance's inn.conf and port. Its path.
std::string InewsFor(const InnServer& server, const std::string& dir);

// qwkpost CONFIG: HOMEBBS.CFG, .OUT (news and mail directories) and .NNTP
// in a directory of their own; mail goes to a stand-in that keeps it.
struct PostingTree {
  ScratchDir Root;
  std::string Config = Root / "zt/HOMEBBS.CFG";
  std::string News = Root / "news";
  std::string Mail = Root / "mail";
  std::string Sent = Root / "sent";  // the mail the stand-in took
  explicit PostingTree(const InnServer& server);
  ShellResult Post(const std::string& environment = "") const;
};
