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

// The format's limit: an index record number is exact up to 2^24 blocks.
constexpr std::uint32_t PacketLimitBlocks = 1u << 24;
// MESSAGES.DAT never grows past this many bytes (2 GiB); tests lower it.
extern std::uint32_t PacketLimitBytes;
// Articles of this run left out because they would have passed the limit.
extern std::uint32_t ArticlesLeftOut;
// MessageCounter and ArticlesLeftOut as a run begins them.
void ResetMessageCounts();

// The 128-byte block at the start of every message file.
std::string_view PacketHeaderBlock();

// Creates MessagesPath with its header block (the fresh start has removed
// any file an unfinished run left); MessageCounter := 0.
void OpenMessageFile();
// Writes out the stream's buffer and closes the file. A failure of either is
// reported as a full disk, as any other write failure of the file is.
void CloseMessageFile();
// The fatal report of a failed write: the run stops on its message (the
// box shows it), exit code 1.
[[noreturn]] void StopOnMessageWriteError();
