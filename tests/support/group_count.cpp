#include "support/group_count.h"

#include "nntp/nntp_connection.h"
#include "support/loopback_nntp.h"

int MessageIdCountInGroup(int port, const std::string& group, const std::string& message_id) {
  NntpSettings settings = LoopbackNntpSettings(port, 10, "count.NNTP");
  NntpConnection c;
  int count = 0;
  try {
    NntpOpen(c, settings);
    NntpReply r = NntpCommand(c, "GROUP " + group);
    if (r.Code != 211) return -1;
    r = NntpCommand(c, "XHDR Message-ID 1-");
    if (r.Code != 221) return -1;
    std::string block;
    NntpReadBlock(c, block);
    for (std::size_t at = block.find(" " + message_id + "\n"); at != std::string::npos;
         at = block.find(" " + message_id + "\n", at + 1))
      ++count;
  } catch (const NntpFailure&) {
    return -1;
  }
  NntpClose(c);
  return count;
}
