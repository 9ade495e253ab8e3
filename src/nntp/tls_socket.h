#pragma once
// The way OpenSSL reaches the connection's socket: a BIO of our own whose
// reads and writes are NetRead and NetWrite (net_socket.h), so that the
// bytes of a TLS connection pass the fault seam as a plain one's do, and a
// failure of the socket reads as the same OsError text.
#include <string>

#include "os/os_error.h"

struct bio_st;

// A BIO for SSL_set_bio on the socket (not closed with the BIO); nullptr
// when OpenSSL could not make one.
bio_st* NewTlsSocketBio(int socket, const std::string& peer);
// The socket failure of the BIO's last read or write (none: Errno 0), for a message when
// a TLS call failed without an OpenSSL error of its own.
OsError TlsSocketFailure(bio_st* bio);
