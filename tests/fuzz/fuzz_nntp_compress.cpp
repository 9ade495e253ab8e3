// The client's reading of a compressed connection, on arbitrary bytes: the
// first byte chooses whether the rest is the server's plain stream, deflated
// here in pieces (so that the line reader meets every cut of the inflated
// bytes), or is itself taken as the compressed stream (damaged, ended, cut).
// Either ends in replies, blocks or an NntpFailure with a reason, never in a
// crash or a wait; a block is never over its bound and ends with a line end.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "nntp/nntp_compress.h"
#include "nntp/nntp_connection.h"

namespace {

// The plain bytes deflated raw, flushed every `piece` bytes.
std::string Deflated(const std::uint8_t* data, std::size_t size, std::size_t piece) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out;
  char buffer[4096];
  for (std::size_t at = 0; at <= size; at += piece) {
    std::size_t n = std::min(piece, size - std::min(at, size));
    z.next_in = const_cast<Bytef*>(data + std::min(at, size));
    z.avail_in = static_cast<uInt>(n);
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      deflate(&z, Z_SYNC_FLUSH);
      out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
    if (n == 0) break;
  }
  deflateEnd(&z);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool raw = data[0] & 1;
  const std::size_t piece = 1 + (data[0] >> 1);
  std::string stream = "206 compression active\r\n";
  stream += raw ? std::string(reinterpret_cast<const char*>(data + 1), size - 1) : Deflated(data + 1, size - 1, piece);

  int ends[2];
  if (!ServerThatSent(stream, ends)) return 0;
  auto drain = [&] { DrainClient(ends[1]); };

  NntpConnection c;
  ConnectFuzzClient(c, ends[0], 2048);
  c.Settings.Compress = true;
  c.CapabilityLines = {"COMPRESS DEFLATE"};
  std::string block;
  try {
    if (!NntpTryCompress(c)) FuzzFinding("a 206 not taken as the start of compression");
    for (int i = 0; i < 4096; ++i) {
      NntpSend(c, "ARTICLE 1");
      NntpReply r = NntpReadReply(c);
      drain();
      if (r.Code < 100 || r.Code > 599) FuzzFinding("a reply code out of range");
      if (r.Code != 220) continue;
      ReadCheckedFuzzBlock(c, block);
    }
  } catch (const NntpFailure& f) {
    if (f.Reason.empty()) FuzzFinding("a failure without a reason");
  }
  NntpClose(c);
  ::close(ends[1]);
  return 0;
}
