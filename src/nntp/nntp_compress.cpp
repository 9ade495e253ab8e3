#include "nntp/nntp_compress.h"

#include <openssl/crypto.h>
#include <zlib.h>

#include <cstring>
#include <sstream>
#include <string>

#include "nntp/nntp_transport.h"

struct NntpDeflateState {
  z_stream In{};   // the server's stream
  z_stream Out{};  // ours
  bool InReady = false, OutReady = false;
  std::string Raw;  // compressed bytes read and not yet inflated: Raw[RawStart, RawEnd)
  std::size_t RawStart = 0, RawEnd = 0;
  std::string Packed;  // one piece of our compressed output
  bool Ended = false;  // the server's stream reached its end
};

namespace {

// "COMPRESS DEFLATE" or "COMPRESS SOMETHING DEFLATE": the algorithm listed.
bool OffersDeflate(const NntpConnection& c) {
  for (const std::string& line : c.CapabilityLines) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word != "COMPRESS") continue;
    while (words >> word)
      if (word == "DEFLATE") return true;
  }
  return false;
}

void Start(NntpConnection& c) {
  auto* d = new NntpDeflateState;
  c.Deflate = d;
  // Raw DEFLATE both ways (window bits negative: no zlib header), as the
  // extension asks.
  if (inflateInit2(&d->In, -15) != Z_OK) NntpFail(c, "zlib cannot be set up for COMPRESS");
  d->InReady = true;
  if (deflateInit2(&d->Out, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    NntpFail(c, "zlib cannot be set up for COMPRESS");
  d->OutReady = true;
  d->Raw.assign(NntpReadBuffer, '\0');
  d->Packed.assign(16 * 1024, '\0');
  // What followed the 206 in the same read is the server's first
  // compressed bytes.
  std::size_t left = c.InEnd - c.InStart;
  std::memcpy(d->Raw.data(), c.In.data() + c.InStart, left);
  d->RawEnd = left;
  c.InStart = c.InEnd = 0;
}

}  // namespace

bool NntpTryCompress(NntpConnection& c) {
  if (!c.Settings.Compress || c.Deflate || !OffersDeflate(c)) return false;
  NntpReply reply = NntpCommand(c, "COMPRESS DEFLATE");
  if (reply.Code != 206) return false;  // 403, 502: used as it is
  Start(c);
  return true;
}

std::size_t NntpInflateSome(NntpConnection& c, char* into, std::size_t room) {
  NntpDeflateState& d = *c.Deflate;
  if (d.Ended) NntpFail(c, "the server ended its compressed stream");
  for (;;) {
    if (d.RawStart == d.RawEnd) {
      d.RawStart = 0;
      d.RawEnd = NntpReadRaw(c, d.Raw.data(), d.Raw.size());
    }
    d.In.next_in = reinterpret_cast<Bytef*>(d.Raw.data() + d.RawStart);
    d.In.avail_in = static_cast<uInt>(d.RawEnd - d.RawStart);
    d.In.next_out = reinterpret_cast<Bytef*>(into);
    d.In.avail_out = static_cast<uInt>(room);
    int z = inflate(&d.In, Z_SYNC_FLUSH);
    d.RawStart = d.RawEnd - d.In.avail_in;
    std::size_t made = room - d.In.avail_out;
    if (z == Z_STREAM_END) d.Ended = true;
    else if (z != Z_OK && z != Z_BUF_ERROR)
      NntpFail(c, std::string("the server's compressed stream is damaged (") + (d.In.msg ? d.In.msg : "zlib") + ")");
    if (made > 0) return made;
    if (d.Ended) NntpFail(c, "the server ended its compressed stream");
  }
}

bool NntpInflateWaiting(NntpConnection& c) {
  NntpDeflateState& d = *c.Deflate;
  if (d.Ended) return true;  // nothing more may come: out of step
  if (c.InStart == c.InEnd) c.InStart = c.InEnd = 0;
  for (;;) {
    if (d.RawStart == d.RawEnd) {
      if (!NntpTransportReady(c)) return false;
      d.RawStart = 0;
      d.RawEnd = NntpReadRaw(c, d.Raw.data(), d.Raw.size());  // ready: returns at once
    }
    d.In.next_in = reinterpret_cast<Bytef*>(d.Raw.data() + d.RawStart);
    d.In.avail_in = static_cast<uInt>(d.RawEnd - d.RawStart);
    d.In.next_out = reinterpret_cast<Bytef*>(c.In.data() + c.InEnd);
    d.In.avail_out = static_cast<uInt>(c.In.size() - c.InEnd);
    int z = inflate(&d.In, Z_SYNC_FLUSH);
    d.RawStart = d.RawEnd - d.In.avail_in;
    std::size_t made = c.In.size() - c.InEnd - d.In.avail_out;
    c.InEnd += made;
    if (z == Z_STREAM_END) d.Ended = true;
    else if (z != Z_OK && z != Z_BUF_ERROR)
      NntpFail(c, std::string("the server's compressed stream is damaged (") + (d.In.msg ? d.In.msg : "zlib") + ")");
    if (made > 0 || d.Ended) return true;
  }
}

void NntpDeflateAndWrite(NntpConnection& c, std::string_view bytes, bool secret) {
  NntpDeflateState& d = *c.Deflate;
  d.Out.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  d.Out.avail_in = static_cast<uInt>(bytes.size());
  // A sync flush after each batch: the server must be able to read the
  // whole of every command sent.
  do {
    d.Out.next_out = reinterpret_cast<Bytef*>(d.Packed.data());
    d.Out.avail_out = static_cast<uInt>(d.Packed.size());
    int z = deflate(&d.Out, Z_SYNC_FLUSH);
    if (z != Z_OK && z != Z_BUF_ERROR) NntpFail(c, "zlib failed to compress a command");
    std::size_t made = d.Packed.size() - d.Out.avail_out;
    NntpWriteRaw(c, d.Packed.data(), made);
    if (secret) OPENSSL_cleanse(d.Packed.data(), made);
  } while (d.Out.avail_out == 0);
}

void NntpEndCompression(NntpConnection& c) {
  if (!c.Deflate) return;
  if (c.Deflate->InReady) inflateEnd(&c.Deflate->In);
  if (c.Deflate->OutReady) deflateEnd(&c.Deflate->Out);
  delete c.Deflate;
  c.Deflate = nullptr;
}
