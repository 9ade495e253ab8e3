#include "sync/server_groups.h"

#include "base/text.h"
#include "nntp/nntp_connection.h"

std::vector<std::string> ActiveGroupNames(const std::string& block) {
  std::vector<std::string> names;
  std::string_view rest = block;
  while (!rest.empty()) {
    std::string_view line = Trim(TakeLine(rest));
    std::size_t blank = 0;
    while (blank < line.size() && !IsBlankOrTab(line[blank])) ++blank;
    if (blank > 0) names.emplace_back(line.substr(0, blank));
  }
  return names;
}

// One connection for all the patterns of a round.
ServerGroups ListServerGroups(const NntpSettings& settings, const std::vector<std::string>& patterns,
                              std::size_t max) {
  ServerGroups found;
  NntpConnection c;
  try {
    NntpOpen(c, settings);
    for (const std::string& pattern : patterns) {
      NntpReply reply = NntpCommand(c, "LIST ACTIVE " + pattern);
      if (reply.Code != 215) {
        found.Error = "the server answered LIST ACTIVE with \"" + reply.Text + "\"";
        break;
      }
      std::string block;
      NntpReadBlock(c, block);
      for (std::string& name : ActiveGroupNames(block)) {
        if (found.Names.size() == max) {
          found.More = true;
          break;
        }
        found.Names.push_back(std::move(name));
      }
    }
  } catch (const NntpFailure& failure) {
    found.Error = failure.Reason;
  }
  NntpClose(c);
  return found;
}
