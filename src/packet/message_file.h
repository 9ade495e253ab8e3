#pragma once
// MESSAGES.DAT, the message file of the packet, written through one buffered
// stream for the whole "/IN" run.
#include <cstdint>

// Advanced at the start of every article; the message number of its message.
extern std::uint16_t MessageCounter;

// Opens MessagesPath (continuing an existing file at its end) or creates it
// with its header block; MessageCounter := 0.
void OpenMessageFile();
// Writes out the stream's buffer and closes the file.
void CloseMessageFile();
