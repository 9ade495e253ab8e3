#pragma once
// The ARTICLE commands of one or more groups, in list order, pipelined as
// deep as the line needs (fetch_window.h) across the groups: each group's
// GROUP goes out in the stream right behind the articles of the group
// before, so that the line never waits for a group to begin. Each answer
// is checked (answer_checks.h) and each article stored (fetch_store.h) as
// it comes.
#include <cstddef>
#include <vector>

#include "fetch/fetch_run.h"
#include "fetch/wanted_numbers.h"
#include "nntp/nntp_connection.h"

struct GroupArticles {
  std::size_t Group = 0;
  bool SendGroup = true;  // false: the group is selected already
  std::vector<WantedArticle> Wanted;
};

// Throws GroupFault naming the group it is of: an answer that does not
// check out, or a failure of the connection while the group's replies
// were read (out of step), or bytes no command asked for (the group they
// came after). Returns once every reply is read.
void StreamArticles(NntpConnection& c, FetchRun& run, const std::vector<GroupArticles>& groups);
// A status line that may be the answer to GROUP name: 211 for that group,
// or a failure code.
bool AnswersGroup(const NntpReply& r, std::string_view name);
