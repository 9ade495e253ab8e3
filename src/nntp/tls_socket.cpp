#include "nntp/tls_socket.h"

#include <openssl/bio.h>

#include "os/net_socket.h"

namespace {

struct SocketBio {
  int Socket;
  std::string Peer;
  OsError Failure;
  bool AtEnd = false;  // a read found the peer's end, as BIO_eof reports it
};

SocketBio* Of(BIO* b) { return static_cast<SocketBio*>(BIO_get_data(b)); }

int Read(BIO* b, char* to, int size) {
  SocketBio* s = Of(b);
  BIO_clear_retry_flags(b);
  if (!s || size <= 0) return 0;
  s->Failure = {};
  NetIoResult r = NetRead(s->Socket, s->Peer, to, static_cast<std::size_t>(size));
  if (r.Error) {
    s->Failure = r.Error;
    return -1;
  }
  if (r.WouldBlock) {
    BIO_set_retry_read(b);
    return -1;
  }
  if (r.Bytes == 0) s->AtEnd = true;
  return static_cast<int>(r.Bytes);
}

int Write(BIO* b, const char* from, int size) {
  SocketBio* s = Of(b);
  BIO_clear_retry_flags(b);
  if (!s || size <= 0) return 0;
  s->Failure = {};
  NetIoResult r = NetWrite(s->Socket, s->Peer, from, static_cast<std::size_t>(size));
  if (r.Error) {
    s->Failure = r.Error;
    return -1;
  }
  if (r.WouldBlock) {
    BIO_set_retry_write(b);
    return -1;
  }
  return static_cast<int>(r.Bytes);
}

// What OpenSSL asks of a socket BIO: flushes (nothing is held here), the
// end of the stream, the descriptor.
long Control(BIO* b, int command, long, void* out) {
  SocketBio* s = Of(b);
  switch (command) {
    case BIO_CTRL_FLUSH: return 1;
    case BIO_CTRL_EOF: return s && s->AtEnd ? 1 : 0;
    case BIO_C_GET_FD:
      if (!s) return -1;
      if (out) *static_cast<int*>(out) = s->Socket;
      return s->Socket;
    default: return 0;
  }
}

int Create(BIO* b) {
  BIO_set_init(b, 1);
  return 1;
}

int Destroy(BIO* b) {
  delete Of(b);
  BIO_set_data(b, nullptr);
  return 1;
}

// Made once and never changed: the table of the callbacks above.
const BIO_METHOD* Method() {
  static BIO_METHOD* const method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR, "zt socket");
    if (m && (BIO_meth_set_read(m, Read) != 1 || BIO_meth_set_write(m, Write) != 1 ||
              BIO_meth_set_ctrl(m, Control) != 1 || BIO_meth_set_create(m, Create) != 1 ||
              BIO_meth_set_destroy(m, Destroy) != 1)) {
      BIO_meth_free(m);
      m = nullptr;
    }
    return m;
  }();
  return method;
}

}  // namespace

bio_st* NewTlsSocketBio(int socket, const std::string& peer) {
  const BIO_METHOD* method = Method();
  BIO* b = method ? BIO_new(method) : nullptr;
  if (b) BIO_set_data(b, new SocketBio{socket, peer, {}, false});
  return b;
}

OsError TlsSocketFailure(bio_st* bio) {
  SocketBio* s = bio ? Of(bio) : nullptr;
  return s ? s->Failure : OsError{};
}
