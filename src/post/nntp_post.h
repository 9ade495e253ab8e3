#pragma once
// Posting articles with POST on one connection to the news server. Each
// file is read and checked first (ReadOutgoingArticle: size, bytes,
// Message-ID, one made when there is none); one that cannot go out is set
// aside in rejected/ with the reason; one whose Message-ID the poster's
// record (posted_record.h) holds for this server counts as posted and is
// removed unsent. Then, for each batch of files, one
// STAT <Message-ID> for each, pipelined: an article the server holds
// already counts as posted and is removed unsent (RFC 3977 6.3.1.2), on
// every server, whether it would refuse a second copy or not. The others:
//   240            posted: recorded, then the file is removed.
//   441 duplicate  (the text holds "435", or says the article is already
//                  there): confirmed with STAT <Message-ID>, then counted as
//                  posted and removed; unconfirmed, a refusal.
//   400, 403       the server cannot take it now: the file stays, and so do
//                  the ones after it.
//   anything else  (440 posting not allowed, 441 refused ...): a refusal;
//                  the file is set aside in rejected/ with the answer.
// A connection lost after an article went out is opened again and the
// article looked for with STAT before it is sent again (once): a server
// that stored it before the line went dead does not get it twice. The
// server's words in messages and reason files have the password masked.
#include <string>
#include <vector>

#include "nntp/nntp_settings.h"
#include "post/post_tally.h"

void PostOverNntp(const NntpSettings& settings, const std::string& news_dir, const std::vector<std::string>& files,
                  PostTally& tally);
// True for a 441 that says the server has the article already.
bool IsDuplicateRefusal(int code, const std::string& text);
