#pragma once
// MESSAGES.DAT, the message file of the packet, written through one buffered
// stream for the whole "/IN" run.
#include <cstdint>
#include <string>
#include <string_view>

#include "packet/message_stream.h"

// The files of the packet as a run writes them, in one record. One
// process-wide instance, in the converter's style: the writer appends to the
// stream from the hot loop without a context to pass. The stream's buffers
// are counted memory allocated once and kept for the process: no reset
// frees them.
struct PacketFilesRecord {
  // The open message file.
  MessageStream Messages;
  // Advanced at the start of every article; the message number of its
  // message. 16-bit as the format's fields are: past 65,535 articles it
  // wraps to 0.
  std::uint16_t MessageCounter = 0;
  // Articles of this run left out because they would have passed the limit.
  std::uint32_t ArticlesLeftOut = 0;
  // The path CONTROL.DAT was written under (WorkDir + "CONTROL.DAT").
  std::string ControlDatPath;
};
extern PacketFilesRecord PacketFiles;

// The format's limit: an index record number is exact up to 2^24 blocks.
constexpr std::uint32_t PacketLimitBlocks = 1u << 24;
// MESSAGES.DAT never grows past this many bytes (2 GiB); tests lower it.
extern std::uint32_t PacketLimitBytes;
// The message counts as a run begins them.
void ResetMessageCounts();
// Closes a message file left open and begins the record as a run does; the
// stream's buffers stay.
void ResetPacketFiles();

// The 128-byte block at the start of every message file.
std::string_view PacketHeaderBlock();

// Creates MessagesPath with its header block (the fresh start has removed
// any file an unfinished run left); PacketFiles.MessageCounter := 0.
void OpenMessageFile();
// Writes out the stream's buffer and closes the file. A failure of either is
// reported as a full disk, as any other write failure of the file is.
void CloseMessageFile();
// The fatal report of a failed write: the run stops on its message (the
// box shows it), exit code 1.
[[noreturn]] void StopOnMessageWriteError();
