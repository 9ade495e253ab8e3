#include "support/group_count.h"

#include "nntp/nntp_connection.h"

int MessageIdCountInGroup(int port, const std::string& group, const std::string& message_id) {
  NntpSettings settings;
  settings.Path = "count.NNTP";
  settings.Server = "127.0.0.1";
  settings.Port = port;
  settings.Tls = NntpTls::Off;
  settings.TimeoutSeconds = 10;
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
