// Status lines and data blocks: the two shapes of what a server sends, and
// the data block a client sends.
#include <cstring>

#include "nntp/nntp_transport.h"
#include "os/clock.h"

namespace {

// The longest status line taken; RFC 3977 allows 512 bytes.
constexpr std::size_t MaxStatusLine = 4096;

[[noreturn]] void FailLongLine(NntpConnection& c) {
  NntpFail(c, "the server sent a status line of more than " + std::to_string(MaxStatusLine) + " bytes");
}

}  // namespace

NntpReply NntpReadStatus(NntpConnection& c) {
  c.DeadlineMs = Clock.MonotonicMs() + c.Settings.TimeoutSeconds * 1000ll;
  for (;;) {
    const char* start = c.In.data() + c.InStart;
    std::size_t have = c.InEnd - c.InStart;
    const char* nl = static_cast<const char*>(std::memchr(start, '\n', have));
    if (!nl) {
      if (have > MaxStatusLine) FailLongLine(c);
      NntpFill(c);
      continue;
    }
    std::size_t length = static_cast<std::size_t>(nl - start);
    c.InStart += length + 1;
    c.DeadlineMs = 0;
    if (length > 0 && start[length - 1] == '\r') --length;
    std::string_view line(start, length);
    bool shaped = line.size() >= 3 && line[0] >= '1' && line[0] <= '5' && line[1] >= '0' && line[1] <= '9' &&
                  line[2] >= '0' && line[2] <= '9' && (line.size() == 3 || line[3] == ' ');
    if (length > MaxStatusLine) FailLongLine(c);
    if (!shaped) NntpFail(c, "the server's answer is not an NNTP reply: \"" + NntpQuoted(c, line) + "\"");
    NntpReply reply;
    reply.Code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
    reply.Text.assign(line);
    return reply;
  }
}

void NntpReadBlock(NntpConnection& c, std::string& out) {
  std::size_t size = NntpReadBlockUpTo(c, out, c.MaxBlock);
  if (size > c.MaxBlock)
    NntpFail(c, "the server sent a data block of more than " + std::to_string(c.MaxBlock) + " bytes");
}

std::size_t NntpReadBlockUpTo(NntpConnection& c, std::string& out, std::size_t max) {
  if (c.Broken) NntpFail(c, "the connection to the server was lost earlier");
  out.clear();
  bool line_start = true;
  bool over = false;        // the block is over max: its bytes are counted, not kept
  std::size_t dropped = 0;
  const std::int64_t start = Clock.MonotonicMs(), grace = c.Settings.TimeoutSeconds * 1000ll;
  auto fill = [&] {
    c.DeadlineMs = start + grace + static_cast<std::int64_t>((out.size() + dropped) * 1000 / NntpMinimumRate);
    NntpFill(c);
  };
  for (;;) {
    if (c.InStart == c.InEnd) fill();
    const char* p = c.In.data() + c.InStart;
    std::size_t have = c.InEnd - c.InStart;
    if (line_start && p[0] == '.') {
      // The terminator ".", or a line whose leading dot was doubled; up to
      // three bytes are needed to tell.
      if (have < 3 && !std::memchr(p, '\n', have)) {
        fill();
        continue;
      }
      if (p[1] == '\n' || (p[1] == '\r' && p[2] == '\n')) {
        c.InStart += p[1] == '\n' ? 2 : 3;
        c.DeadlineMs = 0;
        return over ? dropped : out.size();
      }
      ++c.InStart;
      ++p;
      --have;
    }
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', have));
    std::size_t take = nl ? static_cast<std::size_t>(nl - p) : have;
    std::size_t keep = take;
    if (nl && take > 0 && p[take - 1] == '\r') --keep;
    // A CR at the end of what has come may be the first half of a CR LF:
    // left in the buffer until the next byte shows.
    if (!nl && take > 0 && p[take - 1] == '\r') --take, --keep;
    if (!over && out.size() + keep + 1 > max) {
      over = true;
      dropped = out.size();
      out.clear();
      out.shrink_to_fit();
    }
    if (over) {
      dropped += keep + (nl ? 1 : 0);
      if (dropped > NntpMaxDropped)
        NntpFail(c, "the server sent a data block of more than " + std::to_string(NntpMaxDropped) + " bytes");
    } else {
      out.append(p, keep);
      if (nl) out += '\n';
    }
    if (nl) {
      c.InStart += take + 1;
      line_start = true;
    } else {
      c.InStart += take;
      line_start = false;
      if (c.InStart == c.InEnd || take == 0) fill();
    }
  }
}

void NntpSendBlock(NntpConnection& c, std::string_view lf_text) {
  if (c.Broken) NntpFail(c, "the connection to the server was lost earlier");
  std::size_t pos = 0;
  while (pos < lf_text.size()) {
    std::size_t end = lf_text.find('\n', pos);
    if (end == std::string_view::npos) end = lf_text.size();
    std::string_view line = lf_text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.front() == '.') c.Out += '.';
    c.Out.append(line);
    c.Out += "\r\n";
    pos = end + 1;
    if (c.Out.size() >= NntpReadBuffer) NntpWriteOut(c);
  }
  c.Out += ".\r\n";
  // The reply that follows belongs to the block; an empty entry, so that it
  // is never sent again.
  c.Pending.emplace_back();
  NntpWriteOut(c);
}
