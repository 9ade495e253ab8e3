#include "nntp/nntp_transport.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "nntp/nntp_compress.h"
#include "nntp/tls_failure.h"
#include "nntp/tls_socket.h"
#include "os/clock.h"
#include "os/net_socket.h"

namespace {

int TimeoutMs(const NntpConnection& c) { return c.Settings.TimeoutSeconds * 1000; }

std::string Seconds(const NntpConnection& c) {
  return std::to_string(c.Settings.TimeoutSeconds) + (c.Settings.TimeoutSeconds == 1 ? " second" : " seconds");
}

// The wait for more of a reply: the timeout, or what is left until the
// reply's deadline when that comes first (then late says so).
int ReadWaitMs(NntpConnection& c, bool& late) {
  late = false;
  int wait = TimeoutMs(c);
  if (c.DeadlineMs == 0) return wait;
  std::int64_t left = c.DeadlineMs - Clock.MonotonicMs();
  if (left < wait) {
    late = true;
    wait = left > 0 ? static_cast<int>(left) : 0;
  }
  return wait;
}

[[noreturn]] void FailLate(NntpConnection& c) {
  NntpFail(c, "the server did not send a whole reply in the time allowed (a status line " + Seconds(c) +
                  ", a block as much and one second more for each " + std::to_string(NntpMinimumRate / 1024) +
                  " KiB it brings)");
}

std::string OpenSslError() {
  unsigned long e = ERR_get_error();
  ERR_clear_error();
  if (e == 0) return "the TLS connection failed";
  char text[256];
  ERR_error_string_n(e, text, sizeof text);
  return text;
}

// Waits as OpenSSL asks after a call that could not finish; throws on a
// timeout or on any other outcome than "try again".
void WaitForTls(NntpConnection& c, int ret, const char* doing) {
  int why = SSL_get_error(c.Tls, ret);
  bool write = why == SSL_ERROR_WANT_WRITE;
  if (why != SSL_ERROR_WANT_READ && !write) {
    // The socket's own failure, as a plain connection says it.
    if (OsError failed = TlsSocketFailure(SSL_get_rbio(c.Tls)); failed && why == SSL_ERROR_SYSCALL)
      NntpFail(c, OsErrorText(failed));
    if (why == SSL_ERROR_ZERO_RETURN) NntpFail(c, "the server closed the connection");
    if (why == SSL_ERROR_SYSCALL && ERR_peek_error() == 0)
      NntpFail(c, std::string("the server closed the connection while ") + doing);
    NntpFail(c, std::string("TLS failed while ") + doing + ": " + OpenSslError());
  }
  bool late = false;
  int ready = NetWait(c.Socket, write, ReadWaitMs(c, late));
  if (ready == 0 && late) FailLate(c);
  if (ready == 0) NntpFail(c, std::string("the server did not answer within ") + Seconds(c) + " while " + doing);
  if (ready < 0) NntpFail(c, std::string("waiting for the server failed while ") + doing);
}

}  // namespace

void NntpFail(NntpConnection& c, const std::string& reason) {
  c.Broken = true;
  throw NntpFailure{reason};
}

void NntpConnectSocket(NntpConnection& c) {
  NetConnectResult r = NetConnect(c.Settings.Server, c.Settings.Port, TimeoutMs(c));
  if (r.Socket < 0) {
    std::string text = OsErrorText(r.Error);
    if (r.Error.Errno == ETIMEDOUT) text += " after " + Seconds(c);
    NntpFail(c, text);
  }
  c.Socket = r.Socket;
  c.Peer = NetPeerName(c.Settings.Server, c.Settings.Port);
}

void NntpStartTls(NntpConnection& c) {
  const std::string& host = c.Settings.Server;
  c.TlsContext = SSL_CTX_new(TLS_client_method());
  if (!c.TlsContext) NntpFail(c, "TLS cannot be set up: " + OpenSslError());
  SSL_CTX_set_min_proto_version(c.TlsContext, TLS1_2_VERSION);
  SSL_CTX_set_verify(c.TlsContext, SSL_VERIFY_PEER, nullptr);
  if (!c.Settings.CaFile.empty()) {
    if (SSL_CTX_load_verify_locations(c.TlsContext, c.Settings.CaFile.c_str(), nullptr) != 1)
      NntpFail(c, "the ca-file " + c.Settings.CaFile + " holds no certificate that can be read: " + OpenSslError());
  } else if (SSL_CTX_set_default_verify_paths(c.TlsContext) != 1) {
    NntpFail(c, "the system's trusted certificates cannot be loaded: " + OpenSslError());
  }
  c.Tls = SSL_new(c.TlsContext);
  BIO* line = c.Tls ? NewTlsSocketBio(c.Socket, c.Peer) : nullptr;
  if (!line) NntpFail(c, "TLS cannot be set up: " + OpenSslError());
  SSL_set_bio(c.Tls, line, line);
  SSL_set_mode(c.Tls, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  X509_VERIFY_PARAM* param = SSL_get0_param(c.Tls);
  X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  bool literal = NetIsAddressLiteral(host);
  if (literal ? X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) != 1
              : (SSL_set_tlsext_host_name(c.Tls, host.c_str()) != 1 || SSL_set1_host(c.Tls, host.c_str()) != 1))
    NntpFail(c, "TLS cannot be set up for the name " + host + ": " + OpenSslError());
  for (;;) {
    ERR_clear_error();
    NetPipeHold hold;
    NetHoldBrokenPipe(hold);
    int ret = SSL_connect(c.Tls);
    NetReleaseBrokenPipe(hold);
    if (ret == 1) break;
    long verified = SSL_get_verify_result(c.Tls);
    if (verified != X509_V_OK)
      NntpFail(c, TlsCertificateFault(host, c.Settings.Port, verified, c.Settings.CaFile, c.Settings.Path));
    if (SSL_get_error(c.Tls, ret) == SSL_ERROR_SSL) {
      int reason = ERR_GET_REASON(ERR_peek_error());
      NntpFail(c, TlsHandshakeFault(host, c.Settings.Port, reason, OpenSslError()));
    }
    WaitForTls(c, ret, "setting up TLS");
  }
  // The handshake succeeds only verified; checked once more in case a
  // callback or setting let it through.
  if (SSL_get_verify_result(c.Tls) != X509_V_OK || !SSL_get0_peer_certificate(c.Tls))
    NntpFail(c, "the server's certificate is not accepted for " + host);
}

std::size_t NntpReadRaw(NntpConnection& c, char* into, std::size_t room) {
  for (;;) {
    if (c.Tls) {
      std::size_t got = 0;
      ERR_clear_error();
      NetPipeHold hold;
      NetHoldBrokenPipe(hold);
      int ret = SSL_read_ex(c.Tls, into, room, &got);
      NetReleaseBrokenPipe(hold);
      if (ret == 1) {
        c.WireBytesIn += got;
        return got;
      }
      WaitForTls(c, ret, "reading");
      continue;
    }
    NetIoResult r = NetRead(c.Socket, c.Peer, into, room);
    if (r.Error) NntpFail(c, OsErrorText(r.Error));
    if (r.WouldBlock) {
      bool late = false;
      int ready = NetWait(c.Socket, false, ReadWaitMs(c, late));
      if (ready == 0 && late) FailLate(c);
      if (ready == 0) NntpFail(c, "the server did not answer within " + Seconds(c));
      if (ready < 0) NntpFail(c, "waiting for the server failed");
      continue;
    }
    if (r.Bytes == 0) NntpFail(c, "the server closed the connection");
    c.WireBytesIn += static_cast<std::size_t>(r.Bytes);
    return static_cast<std::size_t>(r.Bytes);
  }
}

void NntpFill(NntpConnection& c) {
  if (c.InStart > 0) {
    std::memmove(c.In.data(), c.In.data() + c.InStart, c.InEnd - c.InStart);
    c.InEnd -= c.InStart;
    c.InStart = 0;
  }
  if (c.InEnd >= c.In.size()) NntpFail(c, "the server sent a line too long for an NNTP reply");
  char* into = c.In.data() + c.InEnd;
  std::size_t room = c.In.size() - c.InEnd;
  c.InEnd += c.Deflate ? NntpInflateSome(c, into, room) : NntpReadRaw(c, into, room);
}

void NntpWriteRaw(NntpConnection& c, const char* from, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    std::size_t left = size - done;
    if (c.Tls) {
      std::size_t put = 0;
      ERR_clear_error();
      NetPipeHold hold;
      NetHoldBrokenPipe(hold);
      int ret = SSL_write_ex(c.Tls, from + done, left, &put);
      NetReleaseBrokenPipe(hold);
      if (ret == 1) {
        done += put;
        continue;
      }
      WaitForTls(c, ret, "writing");
      continue;
    }
    NetIoResult r = NetWrite(c.Socket, c.Peer, from + done, left);
    if (r.Error) NntpFail(c, OsErrorText(r.Error));
    if (r.WouldBlock) {
      int ready = NetWait(c.Socket, true, TimeoutMs(c));
      if (ready == 0) NntpFail(c, "the server took nothing for " + Seconds(c));
      if (ready < 0) NntpFail(c, "waiting for the server failed");
      continue;
    }
    done += static_cast<std::size_t>(r.Bytes);
  }
}

void NntpWriteOut(NntpConnection& c, bool secret) {
  if (c.Deflate) NntpDeflateAndWrite(c, c.Out, secret);
  else NntpWriteRaw(c, c.Out.data(), c.Out.size());
  if (secret) OPENSSL_cleanse(c.Out.data(), c.Out.size());
  c.Out.clear();
}

void NntpDropTransport(NntpConnection& c) {
  NntpEndCompression(c);
  if (c.Tls) {
    NetPipeHold hold;
    NetHoldBrokenPipe(hold);
    SSL_shutdown(c.Tls);  // one try, not waited for: the socket closes next
    NetReleaseBrokenPipe(hold);
    SSL_free(c.Tls);
    c.Tls = nullptr;
  }
  if (c.TlsContext) {
    SSL_CTX_free(c.TlsContext);
    c.TlsContext = nullptr;
  }
  NetClose(c.Socket);
  c.Socket = -1;
  ERR_clear_error();
}

std::string NntpPrintable(std::string_view text, std::size_t max) {
  std::string out;
  for (char ch : text) {
    if (out.size() >= max) {
      out += "...";
      break;
    }
    unsigned char u = static_cast<unsigned char>(ch);
    out += (u >= 32 && u < 127) ? ch : '?';
  }
  return out;
}

std::string NntpQuoted(const NntpConnection& c, std::string_view server_text, std::size_t max) {
  return NntpPrintable(NntpMasked(server_text, c.Secret), max);
}

bool NntpTransportReady(NntpConnection& c) {
  // Under TLS the socket may hold a record that is no data (a session
  // ticket): only decrypted bytes count.
  if (c.Tls) return SSL_pending(c.Tls) > 0;
  return NetWait(c.Socket, false, 0) == 1;
}

bool NntpUnaskedBytes(NntpConnection& c) {
  if (c.Socket < 0 || !c.Pending.empty()) return false;
  if (c.InStart != c.InEnd) return true;
  // Compressed, what the line holds may be only the empty block that ends
  // a flush: the text it inflates to counts.
  if (c.Deflate) return NntpInflateWaiting(c);
  return NntpTransportReady(c);
}
