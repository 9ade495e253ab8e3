// COMPRESS DEFLATE against a server in the test process: asked only where
// offered and allowed, a refusal leaves the connection plain, both ways
// compressed once agreed (a long block sent in small pieces), and a damaged,
// ended or cut stream is a failure; unasked bytes are told by their text.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>
#include <sys/socket.h>
#include <zlib.h>

#include <functional>
#include <string>
#include <vector>

#include "nntp/nntp_connection.h"
#include "support/fake_nntp_server.h"
#include "support/loopback_nntp.h"

namespace {

// The server's end of a compressed session: its own zlib streams.
struct Zside {
  z_stream In{}, Out{};
  std::string Plain;  // inflated and not yet taken
  Zside() {
    inflateInit2(&In, -15);
    deflateInit2(&Out, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  }
  ~Zside() {
    inflateEnd(&In);
    deflateEnd(&Out);
  }
};

std::string Deflated(Zside& z, std::string_view bytes, int flush = Z_SYNC_FLUSH) {
  std::string out(bytes.size() + 1024, '\0');
  z.Out.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.Out.avail_in = static_cast<uInt>(bytes.size());
  z.Out.next_out = reinterpret_cast<Bytef*>(out.data());
  z.Out.avail_out = static_cast<uInt>(out.size());
  deflate(&z.Out, flush);
  out.resize(out.size() - z.Out.avail_out);
  return out;
}

// The next line from the client, inflated; "" once it closed.
std::string ZReadLine(FakeSession& s, Zside& z) {
  for (;;) {
    std::size_t end = z.Plain.find("\r\n");
    if (end != std::string::npos) {
      std::string line = z.Plain.substr(0, end);
      z.Plain.erase(0, end + 2);
      s.Received.push_back(line);
      return line;
    }
    // Bytes already read as plain lines come first.
    std::string raw;
    raw.swap(s.Buffer);
    if (raw.empty()) {
      pollfd p{s.Socket, POLLIN, 0};
      if (::poll(&p, 1, 10000) != 1) return "";
      char chunk[4096];
      ssize_t n = ::recv(s.Socket, chunk, sizeof chunk, 0);
      if (n <= 0) return "";
      raw.assign(chunk, static_cast<std::size_t>(n));
    }
    char out[8192];
    z.In.next_in = reinterpret_cast<Bytef*>(raw.data());
    z.In.avail_in = static_cast<uInt>(raw.size());
    do {
      z.In.next_out = reinterpret_cast<Bytef*>(out);
      z.In.avail_out = sizeof out;
      if (inflate(&z.In, Z_SYNC_FLUSH) == Z_DATA_ERROR) return "";
      z.Plain.append(out, sizeof out - z.In.avail_out);
    } while (z.In.avail_in > 0 || z.In.avail_out == 0);
  }
}

void Greet(FakeSession& s, const std::string& capabilities) {
  FakeSend(s, "200 fake server ready\r\n");
  if (FakeReadLine(s) == "CAPABILITIES")
    FakeSend(s, "101 Capability list:\r\nVERSION 2\r\nREADER\r\n" + capabilities + ".\r\n");
}

// Greets offering COMPRESS DEFLATE and agrees to it; false when the client
// asked for something else.
bool AgreeToCompress(FakeSession& s) {
  Greet(s, "COMPRESS DEFLATE\r\n");
  if (FakeReadLine(s) != "COMPRESS DEFLATE") return false;
  FakeSend(s, "206 compression active\r\n");
  return true;
}

NntpSettings PlainTo(int port, bool compress = true) {
  NntpSettings s = LoopbackNntpSettings(port, 2);
  s.Compress = compress;
  return s;
}

// A text that deflates well, as articles do, of about n bytes.
std::string LongText(std::size_t n) {
  std::string text;
  for (int i = 0; text.size() < n; ++i) text += "Line " + std::to_string(i) + " of the article, as news goes.\n";
  return text;
}

std::string Served(const std::string& lf_text) {
  std::string out;
  for (char ch : lf_text) out += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  return out + ".\r\n";
}

}  // namespace

TEST(NntpCompress, TalksCompressedBothWaysOnceTheServerAgrees) {
  const std::string article = LongText(200 * 1024);
  FakeNntpServer server;
  StartFakeServer(server, [&](FakeSession& s) {
    Greet(s, "COMPRESS DEFLATE\r\n");
    if (FakeReadLine(s) != "COMPRESS DEFLATE") return;
    Zside z;
    // The first compressed bytes go out with the 206, in one write.
    FakeSend(s, "206 compression active\r\n" + Deflated(z, ""));
    if (ZReadLine(s, z) != "ARTICLE 1") return;
    std::string packed = Deflated(z, "220 1 <a@x> article\r\n" + Served(article));
    for (std::size_t at = 0; at < packed.size(); at += 777) FakeSend(s, std::string_view(packed).substr(at, 777));
    if (ZReadLine(s, z) == "QUIT") FakeSend(s, Deflated(z, "205 bye\r\n"));
  });
  NntpConnection c;
  NntpOpen(c, PlainTo(server.Port));
  const std::uint64_t before = c.WireBytesIn;
  NntpReply r = NntpCommand(c, "ARTICLE 1");
  EXPECT_EQ(r.Code, 220);
  std::string block;
  NntpReadBlock(c, block);
  EXPECT_EQ(block, article);
  EXPECT_LT(c.WireBytesIn - before, article.size() / 4);
  NntpClose(c);
  FakeServerJoin(server);
  EXPECT_EQ(server.Session.Received, (std::vector<std::string>{"CAPABILITIES", "COMPRESS DEFLATE", "ARTICLE 1", "QUIT"}));
}

TEST(NntpCompress, IsAskedOnlyWhereOfferedAndAllowedAndARefusalLeavesItPlain) {
  struct Case {
    const char* name;
    std::string capabilities;
    bool allowed;
    std::vector<std::string> received;
  };
  const std::vector<Case> cases = {
      {"not offered", "", true, {"CAPABILITIES", "STAT 1", "QUIT"}},
      {"another algorithm", "COMPRESS GZIP\r\n", true, {"CAPABILITIES", "STAT 1", "QUIT"}},
      {"among others", "COMPRESS GZIP DEFLATE\r\n", true, {"CAPABILITIES", "COMPRESS DEFLATE", "STAT 1", "QUIT"}},
      {"compress = no", "COMPRESS DEFLATE\r\n", false, {"CAPABILITIES", "STAT 1", "QUIT"}},
  };
  for (const Case& k : cases) {
    FakeNntpServer server;
    StartFakeServer(server, [&](FakeSession& s) {
      Greet(s, k.capabilities);
      for (std::string line = FakeReadLine(s); !line.empty(); line = FakeReadLine(s)) {
        if (line == "COMPRESS DEFLATE") FakeSend(s, "403 not now\r\n");
        if (line == "STAT 1") FakeSend(s, "223 1 <a@x>\r\n");
        if (line == "QUIT") FakeSend(s, "205 bye\r\n");
      }
    });
    NntpConnection c;
    NntpOpen(c, PlainTo(server.Port, k.allowed));
    EXPECT_EQ(NntpCommand(c, "STAT 1").Text, "223 1 <a@x>") << k.name;
    NntpClose(c);
    FakeServerJoin(server);
    EXPECT_EQ(server.Session.Received, k.received) << k.name;
  }
}

TEST(NntpCompress, ADamagedEndedOrCutStreamIsAFailure) {
  struct Case {
    const char* name;
    std::function<std::string(Zside&)> after;  // what follows the reply's start
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"damaged", [](Zside& z) { return Deflated(z, "220 1 <a@x>\r\nSub") + std::string(64, '\xff'); }, "is damaged"},
      {"ended", [](Zside& z) { return Deflated(z, "220 1 <a@x>\r\nSubject: x\r\n", Z_FINISH); }, "ended its compressed stream"},
      {"cut", [](Zside& z) { return Deflated(z, "220 1 <a@x>\r\nSubject: x\r\n" + LongText(5000)).substr(0, 300); },
       "closed the connection"},
  };
  for (const Case& k : cases) {
    FakeNntpServer server;
    StartFakeServer(server, [&](FakeSession& s) {
      if (!AgreeToCompress(s)) return;
      Zside z;
      if (ZReadLine(s, z) == "ARTICLE 1") FakeSend(s, k.after(z));
    });
    NntpConnection c;
    NntpOpen(c, PlainTo(server.Port));
    std::string reason;
    try {
      NntpCommand(c, "ARTICLE 1");
      std::string block;
      NntpReadBlock(c, block);
    } catch (const NntpFailure& f) {
      reason = f.Reason;
    }
    EXPECT_NE(reason.find(k.reason), std::string::npos) << k.name << ": " << reason;
    EXPECT_TRUE(c.Broken) << k.name;
    NntpClose(c);
    FakeServerJoin(server);
  }
}

// After a reply, what waits on the line counts as unasked only when it
// inflates to text: the empty block that ends each flush, come on its
// own, is none.
TEST(NntpCompress, UnaskedBytesAreTextNotTheEndOfAFlush) {
  struct Case {
    const char* name;
    std::string behind;  // sent after the flush's end
    bool unasked;
  };
  const std::vector<Case> cases = {
      {"the end of a flush alone", "", false},
      {"a block behind it", "224 overview follows\r\n.\r\n", true},
  };
  for (const Case& k : cases) {
    FakeNntpServer server;
    StartFakeServer(server, [&](FakeSession& s) {
      if (!AgreeToCompress(s)) return;
      Zside z;
      if (ZReadLine(s, z) != "GROUP g") return;
      // The reply, then a moment later the last four bytes of its flush
      // (00 00 FF FF) and what follows them.
      std::string packed = Deflated(z, "211 1 1 1 g\r\n");
      FakeSend(s, std::string_view(packed).substr(0, packed.size() - 4));
      ::usleep(100 * 1000);
      FakeSend(s, packed.substr(packed.size() - 4) + (k.behind.empty() ? "" : Deflated(z, k.behind)));
      ZReadLine(s, z);  // open until the client closes: an end would be bytes to read
    });
    NntpConnection c;
    NntpOpen(c, PlainTo(server.Port));
    EXPECT_EQ(NntpCommand(c, "GROUP g").Code, 211) << k.name;
    ::usleep(600 * 1000);  // all of it on the line
    EXPECT_EQ(NntpUnaskedBytes(c), k.unasked) << k.name;
    EXPECT_FALSE(c.Broken) << k.name;
    c.Broken = true;  // no QUIT: the server is done
    NntpClose(c);
    FakeServerJoin(server);
  }
}
