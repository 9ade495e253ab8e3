#pragma once
// The byte stream under the protocol: plain TCP or TLS over it, every wait
// bounded by the settings' timeout. For the files of this folder only.
#include <string>
#include <string_view>

#include "nntp/nntp_connection.h"

// Size of the read buffer; a status line must fit in it.
constexpr std::size_t NntpReadBuffer = 64 * 1024;

// Marks the connection broken and throws NntpFailure with the reason.
[[noreturn]] void NntpFail(NntpConnection& c, const std::string& reason);
// Connects the socket (the settings' server, port and timeout).
void NntpConnectSocket(NntpConnection& c);
// The TLS handshake on the connected socket: chain verified against ca-file
// or the system's store, host name (or address) checked, SNI sent for a name.
void NntpStartTls(NntpConnection& c);
// Reads more bytes after In[InStart, InEnd), moving those to the front
// first; waits at most the timeout for the first byte.
void NntpFill(NntpConnection& c);
// One read of what the transport gives (TLS or plain), waiting at most the
// timeout; at least one byte, or a failure.
std::size_t NntpReadRaw(NntpConnection& c, char* into, std::size_t room);
// Writes all of the bytes through the transport (TLS or plain).
// True when bytes of the server's can be read at once: decrypted ones TLS
// holds, or, without TLS, the socket's (a session ticket's record is none).
bool NntpTransportReady(NntpConnection& c);
void NntpWriteRaw(NntpConnection& c, const char* from, std::size_t size);
// Writes all of Out (compressed once COMPRESS is on) and empties it; a secret is wiped from the buffer.
void NntpWriteOut(NntpConnection& c, bool secret = false);
// Ends TLS and closes the socket; never throws.
void NntpDropTransport(NntpConnection& c);

// One status line from the server, checked: three digits, the first 1 to 5,
// then a blank or the end. Anything else is garbage and a failure.
NntpReply NntpReadStatus(NntpConnection& c);
// AUTHINFO USER/PASS with the settings' user and the first line of the
// password file (refused over plain text to an address not loopback).
void NntpAuthenticate(NntpConnection& c);
