#pragma once
// An article file made ready for POST, or the reason it is not sent:
//   - larger than MaxArticleBytes: refused unread (news servers refuse
//     articles of this size; INN's default limit is 1,000,000 bytes);
//   - a NUL byte, or a CR that does not end a line: refused, not mended,
//     as neither may stand in an article (RFC 5536) and any mending would
//     send other text than the user wrote; the file is kept in rejected/
//     to be put right;
//   - a Message-ID that a server cannot be asked for (longer than 250 bytes
//     or of other bytes than printable ASCII, RFC 3977 3.6), or a Message-ID
//     field that does not read: refused;
//   - no Message-ID field: one is made (MadeMessageId) and put first in the
//     header of the text sent, the file itself left as it is: the same file
//     gets the same ID in every run, so a lost connection is settled by
//     asking for it, as for every other article.
// Line ends: CR LF and LF alike become LF (NntpSendBlock sends CR LF).
#include <cstddef>
#include <string>

inline constexpr std::size_t MaxArticleBytes = std::size_t{1} << 20;

struct OutgoingArticle {
  bool Read = false;    // false: the file could not be read (Refusal says why); it is kept
  std::string Refusal;  // not "" when it is not to be sent
  std::string Text;     // LF line ends, Message-ID field included
  std::string Id;
  bool IdMade = false;
};

OutgoingArticle ReadOutgoingArticle(const std::string& path);
// The same checks on bytes already read (no larger than MaxArticleBytes).
OutgoingArticle OutgoingArticleOf(const std::string& bytes);
