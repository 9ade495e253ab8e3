#pragma once
// One connection to a news server (RFC 3977): connect with a timeout, TLS
// (chain and host name verified, SNI sent; never a fall-back to plain text),
// CAPABILITIES, AUTHINFO USER/PASS, commands one at a time or pipelined, and
// the multi-line data blocks in both directions. Every failure throws
// NntpFailure, whose Reason is one line for standard error; it never holds
// the password.
//
// Typical use (fetching):
//   NntpConnection c;
//   NntpOpen(c, settings);                 // may throw NntpFailure
//   NntpReply r = NntpCommand(c, "GROUP misc.test");   // 211 count low high group
//   for each number n (at most NntpPipelineWindow outstanding, fewer as
//   fetch_window.h decides):
//     NntpSend(c, "ARTICLE " + n);
//   NntpFlush(c);
//   for each sent:  r = NntpReadReply(c);  if (r.Code == 220) NntpReadBlock(c, text);
//                   (423/430: gone from the server)
//   NntpClose(c);
// Posting: NntpCommand(c, "POST") gives 340, then NntpSendBlock(c, article)
// and NntpReadReply(c) gives 240 (posted) or 441 (refused).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "nntp/nntp_secret.h"
#include "nntp/nntp_settings.h"

// OpenSSL's types, named here so that users of the connection need not see
// OpenSSL's headers.
struct ssl_st;
struct ssl_ctx_st;
// zlib's streams of a compressed connection (nntp_compress.cpp).
struct NntpDeflateState;

struct NntpFailure {
  std::string Reason;
};

struct NntpReply {
  int Code = 0;
  std::string Text;  // the status line without CR LF, code included
};

// Commands a caller may have sent and not yet read the reply of. About
// 30 KB of ARTICLE commands: within what the socket buffers of both ends
// hold, so that a server that stops reading while its replies wait cannot
// stall both ends.
constexpr int NntpPipelineWindow = 2048;
// The largest data block NntpReadBlock takes by default.
constexpr std::size_t NntpDefaultMaxBlock = 64u << 20;
// Deadlines, not only timeouts: a status line must come whole within the
// timeout; a data block within the timeout plus one second for each
// NntpMinimumRate bytes it brought. A server that trickles cannot hold the
// program for much longer than the timeout a reply.
constexpr std::size_t NntpMinimumRate = 8 * 1024;
// The most a block over its bound is read (and dropped) to keep the stream
// in step; beyond it the connection is given up.
constexpr std::size_t NntpMaxDropped = 1u << 30;

struct NntpConnection {
  NntpSettings Settings;
  int Socket = -1;
  std::string Peer;  // "host:port", as failures of the socket name it
  ssl_ctx_st* TlsContext = nullptr;
  ssl_st* Tls = nullptr;
  bool PostingAllowed = false;            // greeting 200 (not 201)
  std::vector<std::string> Capabilities;  // upper-cased first words, e.g. "OVER", "READER"
  std::vector<std::string> CapabilityLines;  // the whole lines, upper-cased: "COMPRESS DEFLATE"
  std::string ServerName;                 // what the greeting said, for messages
  std::size_t MaxBlock = NntpDefaultMaxBlock;
  // Buffers: bytes read and not yet taken, bytes queued and not yet written.
  std::string In;           // fixed size, allocated by NntpOpen
  std::size_t InStart = 0;  // the bytes not yet taken: In[InStart, InEnd)
  std::size_t InEnd = 0;
  std::string Out;
  // The commands sent whose replies are still to be read (for a 480 met in
  // the middle of a pipeline: each is sent again after authenticating).
  std::deque<std::string> Pending;
  bool Authenticated = false;
  // The password sent, as a mark for masking it in what the server says
  // (kept when the connection is opened again: the same password goes out).
  NntpSecretMark Secret;
  // Set by the first failure: the stream is out of step, every later call
  // fails at once and NntpClose sends no QUIT.
  bool Broken = false;
  // Set once COMPRESS DEFLATE was accepted: every byte after it goes
  // through zlib both ways.
  NntpDeflateState* Deflate = nullptr;
  // Bytes read from the transport (after TLS, before inflating): what the
  // line carried, for the progress line and the tests.
  std::uint64_t WireBytesIn = 0;
  // When the reply being read must have come (Clock.MonotonicMs), 0: none.
  std::int64_t DeadlineMs = 0;
};

// Connects (timeout), TLS per settings (verified chain + host name, SNI),
// reads the greeting, CAPABILITIES, STARTTLS when asked, MODE READER for a
// server that switches modes, AUTHINFO USER/PASS when a user is set and the
// server lists AUTHINFO (else on its first 480). Throws NntpFailure.
void NntpOpen(NntpConnection& c, const NntpSettings& s);
// QUIT when possible, never throws; the connection can be opened again.
void NntpClose(NntpConnection& c);
// True when CAPABILITIES named the word (e.g. "OVER", "STARTTLS").
bool NntpHasCapability(const NntpConnection& c, std::string_view word);

// One command, its status line (a 480 is answered by authenticating, then the
// command once more). Throws NntpFailure on I/O failure or a malformed line.
NntpReply NntpCommand(NntpConnection& c, std::string_view line);
// Pipelining: queue commands without waiting, then read replies in order.
// At most NntpPipelineWindow commands may be outstanding: one more fails.
void NntpSend(NntpConnection& c, std::string_view line);
void NntpFlush(NntpConnection& c);
// The reply to the oldest outstanding command (flushing first when needed).
NntpReply NntpReadReply(NntpConnection& c);
// The multi-line data block following a 1xx/2xx reply that has one: dot-
// unstuffed, lines ending in LF only, terminator removed. Bounded in size
// (a block over c.MaxBlock throws NntpFailure).
void NntpReadBlock(NntpConnection& c, std::string& out);
// The same up to max bytes; returns the block's size. A block over max is
// read to its end (at most NntpMaxDropped) and dropped: out is empty, the
// stream stays in step.
std::size_t NntpReadBlockUpTo(NntpConnection& c, std::string& out, std::size_t max);
// True when the server sent bytes no command awaits (none pending, yet
// bytes came or are there to read): the stream is out of step.
bool NntpUnaskedBytes(NntpConnection& c);
// The bytes made printable for a message (control bytes as "?", at most
// max bytes); a server's text goes through NntpQuoted instead.
std::string NntpPrintable(std::string_view text, std::size_t max = 80);
// A server's text (a status line, an answer) as a message may quote it:
// the password masked wherever it stands, before anything else is done to
// the text, then control bytes as "?", at most max bytes. Every message,
// log line or file that quotes the server takes its words through this.
std::string NntpQuoted(const NntpConnection& c, std::string_view server_text, std::size_t max = 80);
// Sends a data block (article for POST): dot-stuffs, CRLF, terminator, and
// flushes.
void NntpSendBlock(NntpConnection& c, std::string_view lf_text);
