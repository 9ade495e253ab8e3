#pragma once
// A news server for the posting tests, on the fake server of tests/support:
// it keeps the articles it is given by Message-ID and answers STAT from
// them, and can be made to behave as the servers a poster meets do: one
// that takes a second copy of an article it has (as sn does), one that
// does not know STAT, one that loses the line right after an article's text
// came, one that quotes the user's password back in its answer to POST.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/fake_nntp_server.h"

struct PostServerPlan {
  std::set<std::string> Held;           // on the server before the run
  bool TakesSecondCopies = false;       // a POST of a held ID is stored again
  bool StatUnknown = false;             // STAT answers 500
  bool DropsAfterFirstText = false;     // stores the first article, then closes unanswered
  std::string PostAnswer;               // not "": the answer to every article, none stored
  std::string User, Password;           // not "": AUTHINFO is offered and this login taken
  int PipelinedStats = 0;               // STATs the server reads before it answers the first
};

struct PostServerLog {
  std::map<std::string, int> Copies;   // Message-ID -> copies stored
  std::vector<std::string> Commands;   // every command line, in order
  std::vector<std::string> Articles;   // each article's text as sent (dot-stuffed lines joined by LF)
  bool StatsCameTogether = true;       // false when the client waited for an answer between them
};

// Starts the server for up to `connections` connections in turn.
void StartPostServer(FakeNntpServer& server, const PostServerPlan& plan, PostServerLog& log, int connections = 1);
