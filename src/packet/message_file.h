#pragma once
// MESSAGES.DAT, the message file of the packet, written through one buffered
// stream for the whole "/IN" run.
#include <cstdint>
#include <string_view>

#include "packet/message_stream.h"

// Advanced at the start of every article; the message number of its message.
// 16-bit as the format's fields are: past 65,535 articles it wraps to 0.
extern std::uint16_t MessageCounter;
// The open message file.
extern MessageStream MessageFile;

// The 128-byte block at the start of every message file.
std::string_view PacketHeaderBlock();

// Opens MessagesPath (continuing an existing file at its end) or creates it
// with its header block; MessageCounter := 0.
void OpenMessageFile();
// Writes out the stream's buffer and closes the file. A failure of either is
// reported as a full disk, as any other write failure of the file is.
void CloseMessageFile();
// The fatal report of a failed write: message box, then exit code 1.
[[noreturn]] void StopOnMessageWriteError();
