#include "nntp/nntp_connection.h"

#include <algorithm>

#include "base/text.h"
#include "nntp/nntp_compress.h"
#include "nntp/nntp_transport.h"

namespace {

// The longest command line sent; RFC 3977 allows 512 bytes with CR LF.
constexpr std::size_t MaxCommandLine = 510;

void CheckUsable(NntpConnection& c) {
  if (c.Broken) NntpFail(c, "the connection to the server was lost earlier");
  if (c.Socket < 0) NntpFail(c, "not connected to a server");
}

void Queue(NntpConnection& c, std::string_view line) {
  if (line.find_first_of("\r\n") != std::string_view::npos || line.size() > MaxCommandLine)
    NntpFail(c, "a command for the server holds a line break or is too long: \"" + NntpPrintable(line) + "\"");
  c.Out.append(line);
  c.Out += "\r\n";
  c.Pending.emplace_back(line);
}

NntpReply ReadOwnReply(NntpConnection& c) {
  if (!c.Out.empty()) NntpWriteOut(c);
  if (c.Pending.empty()) NntpFail(c, "a reply was read where no command awaits one");
  NntpReply reply = NntpReadStatus(c);
  c.Pending.pop_front();
  return reply;
}

// CAPABILITIES (RFC 3977 5.2): the first word of each line, upper-cased. A
// server that does not know the command is taken as offering nothing.
void ReadCapabilities(NntpConnection& c) {
  c.Capabilities.clear();
  c.CapabilityLines.clear();
  Queue(c, "CAPABILITIES");
  NntpReply reply = ReadOwnReply(c);
  if (reply.Code != 101) return;
  std::string block;
  NntpReadBlock(c, block);
  std::size_t pos = 0;
  while (pos < block.size()) {
    std::size_t end = block.find('\n', pos);
    std::string_view line = TrimLeft(std::string_view(block).substr(pos, end - pos));
    std::size_t blank = line.find_first_of(" \t");
    if (!line.empty()) {
      c.Capabilities.push_back(UpperCase(line.substr(0, blank)));
      c.CapabilityLines.push_back(UpperCase(line));
    }
    pos = end + 1;
  }
}

// A server that switches modes (RFC 3977 5.3) is asked for reading; an old
// one that offers no capabilities is asked too and may say no.
void EnterReaderMode(NntpConnection& c) {
  bool switching = NntpHasCapability(c, "MODE-READER");
  if (NntpHasCapability(c, "READER") || (!switching && !c.Capabilities.empty())) return;
  Queue(c, "MODE READER");
  NntpReply reply = ReadOwnReply(c);
  if (reply.Code == 200 || reply.Code == 201) {
    c.PostingAllowed = reply.Code == 200;
    if (switching) ReadCapabilities(c);
  } else if (switching) {
    NntpFail(c, "the server refused to switch to reading: " + NntpQuoted(c, reply.Text));
  }
}

void StartTlsInStream(NntpConnection& c) {
  Queue(c, "STARTTLS");
  NntpReply reply = ReadOwnReply(c);
  if (reply.Code != 382)
    NntpFail(c, "the server refused STARTTLS (" + NntpQuoted(c, reply.Text) +
                    "); the connection is not continued in plain text");
  // Bytes after the 382 would reach the client unprotected as if from
  // inside TLS (an injection): refused.
  if (c.InStart != c.InEnd) NntpFail(c, "the server sent data before the TLS negotiation");
  NntpStartTls(c);
}

// After a 480 to the oldest pending command: the replies to the commands
// sent after it are read first (they must be 480 as well), then the client
// authenticates and sends them all again, in order.
NntpReply AnswerAuthenticationRequest(NntpConnection& c, std::string first) {
  if (c.Settings.User.empty())
    NntpFail(c, "the server asks for authentication (480) and " + c.Settings.Path + " names no user");
  if (c.Authenticated) NntpFail(c, "the server asks for authentication again after accepting it");
  if (first.empty()) NntpFail(c, "the server asks for authentication after a data block was sent");
  std::vector<std::string> again = {std::move(first)};
  while (!c.Pending.empty()) {
    NntpReply later = NntpReadStatus(c);
    if (later.Code != 480)
      NntpFail(c, "the server asked for authentication in the middle of pipelined commands");
    again.push_back(std::move(c.Pending.front()));
    c.Pending.pop_front();
  }
  NntpAuthenticate(c);
  for (const std::string& line : again) Queue(c, line);
  NntpReply reply = ReadOwnReply(c);
  if (reply.Code == 480) NntpFail(c, "the server asks for authentication again after accepting it");
  return reply;
}

}  // namespace

bool NntpHasCapability(const NntpConnection& c, std::string_view word) {
  std::string upper = UpperCase(word);
  return std::find(c.Capabilities.begin(), c.Capabilities.end(), upper) != c.Capabilities.end();
}

void NntpOpen(NntpConnection& c, const NntpSettings& s) {
  NntpClose(c);
  // Reset field by field: assigning a fresh struct draws a false
  // -Wmaybe-uninitialized from g++ 12 in a Release build.
  c.Settings = s;
  c.PostingAllowed = false;
  c.Capabilities.clear();
  c.ServerName.clear();
  c.MaxBlock = NntpDefaultMaxBlock;
  c.Authenticated = false;
  c.Broken = false;
  c.WireBytesIn = 0;
  c.DeadlineMs = 0;
  c.In.assign(NntpReadBuffer, '\0');
  NntpConnectSocket(c);
  if (s.Tls == NntpTls::Implicit) NntpStartTls(c);
  NntpReply greeting = NntpReadStatus(c);
  if (greeting.Code != 200 && greeting.Code != 201)
    NntpFail(c, "the server refused the connection: " + NntpQuoted(c, greeting.Text));
  c.PostingAllowed = greeting.Code == 200;
  c.ServerName = greeting.Text.size() > 4 ? greeting.Text.substr(4) : "";
  ReadCapabilities(c);
  if (s.Tls == NntpTls::StartTls) {
    StartTlsInStream(c);
    ReadCapabilities(c);  // what was said before TLS is not to be trusted
  }
  // A server that switches modes is switched before authenticating, which
  // it would not allow afterwards (RFC 4643 2.2).
  EnterReaderMode(c);
  // At once when the server offers AUTHINFO; one that does not say so (an
  // old server without CAPABILITIES) is answered when it asks (480).
  if (!s.User.empty() && NntpHasCapability(c, "AUTHINFO")) {
    NntpAuthenticate(c);
    ReadCapabilities(c);
  }
  // Last, so that TLS and the password come first (RFC 8054 2.2.2).
  NntpTryCompress(c);
}

void NntpClose(NntpConnection& c) {
  // QUIT only on a stream in step (no reply still due), and its answer
  // not waited for: on a long line that is a round trip for nothing, and a
  // close is never held up by a slow server.
  if (c.Socket >= 0 && !c.Broken && c.Pending.empty()) {
    try {
      c.Settings.TimeoutSeconds = std::min(c.Settings.TimeoutSeconds, 5);
      c.Out.clear();
      Queue(c, "QUIT");
      NntpWriteOut(c);
    } catch (const NntpFailure&) {
    }
  }
  NntpDropTransport(c);
  c.Pending.clear();
  c.Out.clear();
  c.InStart = c.InEnd = 0;
}

NntpReply NntpCommand(NntpConnection& c, std::string_view line) {
  NntpSend(c, line);
  return NntpReadReply(c);
}

void NntpSend(NntpConnection& c, std::string_view line) {
  CheckUsable(c);
  // More outstanding and the server, its answers unread, may stop reading.
  if (c.Pending.size() >= static_cast<std::size_t>(NntpPipelineWindow))
    NntpFail(c, "more than " + std::to_string(NntpPipelineWindow) + " commands sent without reading their replies");
  Queue(c, line);
}

void NntpFlush(NntpConnection& c) {
  CheckUsable(c);
  NntpWriteOut(c);
}

NntpReply NntpReadReply(NntpConnection& c) {
  CheckUsable(c);
  if (!c.Out.empty()) NntpWriteOut(c);
  if (c.Pending.empty()) NntpFail(c, "a reply was read where no command awaits one");
  NntpReply reply = NntpReadStatus(c);
  std::string command = std::move(c.Pending.front());
  c.Pending.pop_front();
  if (reply.Code == 480) return AnswerAuthenticationRequest(c, std::move(command));
  return reply;
}
