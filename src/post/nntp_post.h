#pragma once
// Posting articles with POST on one connection to the news server.
//   240            posted: the file is removed.
//   441 duplicate  (the text holds "435", or says the article is already
//                  there): confirmed with STAT <Message-ID>, then counted as
//                  posted and removed; unconfirmed, a refusal.
//   400, 403       the server cannot take it now: the file stays, and so do
//                  the ones after it.
//   anything else  (440 posting not allowed, 441 refused ...): a refusal;
//                  the file is set aside in rejected/ with the answer.
// A connection lost after an article went out is opened again and the
// article looked for with STAT before it is sent again (once): a server
// that stored it before the line went dead does not get it twice.
#include <string>
#include <vector>

#include "nntp/nntp_settings.h"
#include "post/post_tally.h"

void PostOverNntp(const NntpSettings& settings, const std::string& news_dir, const std::vector<std::string>& files,
                  PostTally& tally);
// True for a 441 that says the server has the article already.
bool IsDuplicateRefusal(int code, const std::string& text);
