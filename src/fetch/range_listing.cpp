#include "fetch/range_listing.h"

#include <limits>
#include <string_view>

#include "base/numbers.h"
#include "fetch/group_fault.h"

namespace {

bool Refused(int code) { return code == 500 || code == 501 || code == 502 || code == 503; }

const char* VerbName(ListingVerb verb) {
  switch (verb) {
    case ListingVerb::Over: return "OVER";
    case ListingVerb::Xover: return "XOVER";
    case ListingVerb::HdrFirst:
    case ListingVerb::Hdr: return "HDR";
    case ListingVerb::Xhdr: return "XHDR";
    case ListingVerb::Stat: return "STAT";
    case ListingVerb::None: break;
  }
  return "";
}

// "N VALUE" (HDR, XHDR) or "223 N <id>" with the code cut off first: the
// line in overview shape. A line that does not read so is a fault: the
// answer is not the listing asked for.
void AppendAsOverview(const NntpConnection& c, const char* verb, std::string_view line, std::string& block) {
  std::size_t blank = line.find(' ');
  long n = 0;
  // Article numbers start at 1 (and "-0" would read as 0).
  if (blank == std::string_view::npos || !WholeNumber(line.substr(0, blank), 1L, std::numeric_limits<long>::max(), n))
    throw GroupFault{std::string(verb) + ": a line \"" + NntpQuoted(c, line) + "\" is not a number and a value"};
  block.append(line.substr(0, blank));
  block += "\t\t\t\t";
  std::string_view id = line.substr(blank + 1);
  block.append(id.substr(0, id.find_first_of(" \t")));  // a tab would make fields of its own
  block += '\n';
}

// The "N <id>" lines of HDR or XHDR Message-ID in overview shape.
void HeaderLinesAsOverview(NntpConnection& c, const char* verb, std::string& block) {
  std::string lines;
  NntpReadBlock(c, lines);
  block.clear();
  for (std::size_t at = 0; at < lines.size();) {
    std::size_t end = lines.find('\n', at);
    if (end == std::string::npos) end = lines.size();
    AppendAsOverview(c, verb, std::string_view(lines).substr(at, end - at), block);
    at = end + 1;
  }
}

// STAT of each number, pipelined: "223 N <id>" for each that is there, N
// the number asked.
int ListByStat(NntpConnection& c, long from, long to, std::string& block) {
  block.clear();
  long sent = from, read = from;
  bool any = false;
  while (read <= to) {
    while (sent <= to && sent - read < NntpPipelineWindow) NntpSend(c, "STAT " + std::to_string(sent++));
    NntpReply r = NntpReadReply(c);
    const long asked = read++;
    if (r.Code == 223) {
      std::string_view rest = std::string_view(r.Text).substr(std::min<std::size_t>(r.Text.size(), 4));
      if (rest.substr(0, rest.find(' ')) != std::to_string(asked))
        throw GroupFault{"the server answered STAT " + std::to_string(asked) + " with \"" + NntpQuoted(c, r.Text) + "\"",
                         true};
      AppendAsOverview(c, "STAT", rest, block);
      any = true;
    } else if (Refused(r.Code) && read == from + 1) {
      // Refused at the first: the rest of the pipeline must be read too.
      while (read <= to && read < sent) {
        NntpReadReply(c);
        ++read;
      }
      return r.Code;
    } else if (r.Code != 423 && r.Code != 430) {
      throw GroupFault{"STAT " + std::to_string(asked) + ": " + NntpQuoted(c, r.Text), true};
    }
  }
  return any ? 224 : 423;
}

}  // namespace

ListingVerb NextListingVerb(ListingVerb verb) { return static_cast<ListingVerb>(static_cast<int>(verb) + 1); }

void SettleListingVerb(const NntpConnection& c, ListingVerb& verb) {
  if (verb == ListingVerb::HdrFirst && !NntpHasCapability(c, "HDR")) verb = ListingVerb::Over;
}

bool ListsByOneCommand(ListingVerb verb) { return verb != ListingVerb::Stat && verb != ListingVerb::None; }

void SendRangeListing(NntpConnection& c, ListingVerb verb, long from, long to) {
  const std::string range = std::to_string(from) + "-" + std::to_string(to);
  if (verb == ListingVerb::Over || verb == ListingVerb::Xover) NntpSend(c, std::string(VerbName(verb)) + " " + range);
  else NntpSend(c, std::string(VerbName(verb)) + " Message-ID " + range);
}

int ReadRangeListing(NntpConnection& c, ListingVerb verb, std::string& block) {
  NntpReply r = NntpReadReply(c);
  const char* name = VerbName(verb);
  if (Refused(r.Code) || r.Code == 423) return r.Code;
  if (verb == ListingVerb::Over || verb == ListingVerb::Xover) {
    if (r.Code != 224) throw GroupFault{std::string(name) + ": " + NntpQuoted(c, r.Text), r.Code < 400};
    NntpReadBlock(c, block);
    return 224;
  }
  // HDR answers 225, XHDR 221 (leafnode answers HDR with it too).
  if (r.Code != 225 && r.Code != 221) throw GroupFault{std::string(name) + ": " + NntpQuoted(c, r.Text), r.Code < 400};
  HeaderLinesAsOverview(c, name, block);
  return 224;
}

int ListRange(NntpConnection& c, ListingVerb& verb, long from, long to, std::string& block) {
  SettleListingVerb(c, verb);
  while (verb != ListingVerb::None) {
    int code = 0;
    if (ListsByOneCommand(verb)) {
      SendRangeListing(c, verb, from, to);
      code = ReadRangeListing(c, verb, block);
    } else {
      code = ListByStat(c, from, to, block);
    }
    if (code == 224 || code == 423) return code;
    verb = NextListingVerb(verb);  // refused: the next way
  }
  return 0;
}
