#pragma once
// COMPRESS DEFLATE (RFC 8054): after the server's 206 every byte both ways
// is one raw DEFLATE stream, each batch of commands flushed so that the
// server sees it whole. A layer under the line reader: NntpFill and
// NntpWriteOut go through it once c.Deflate is set. For this folder only.
#include <cstddef>
#include <string_view>

#include "nntp/nntp_connection.h"

// Asks for COMPRESS DEFLATE when the settings allow it and CAPABILITIES
// offered it; true when the server agreed. A refusal leaves the
// connection as it was (uncompressed).
bool NntpTryCompress(NntpConnection& c);
// Inflates at least one byte into [into, into + room), reading the
// transport as needed; a damaged or ended stream is a failure.
std::size_t NntpInflateSome(NntpConnection& c, char* into, std::size_t room);
// Inflates, without waiting, what the server sent and is here (held
// compressed, or ready in TLS or the socket): true when any of it is
// text, then in c.In. A flush's empty block alone is none.
bool NntpInflateWaiting(NntpConnection& c);
// Deflates the bytes, flushes the stream and writes what came of it.
void NntpDeflateAndWrite(NntpConnection& c, std::string_view bytes, bool secret);
// Frees zlib's streams; never throws.
void NntpEndCompression(NntpConnection& c);
