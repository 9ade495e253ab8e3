#pragma once
// Reading the spool: each file is cut into articles, and every article with a
// complete header becomes one message of MESSAGES.DAT.
#include <cstdint>
#include <string_view>

#include "io/memory_block.h"

struct PacketForm;

constexpr std::uint32_t SpoolBufferBytes = 65408;
// The read buffer of every spool file in turn, held for the whole "/IN" run:
// the run's ScopedBlock owns it, so no reset touches it.
extern MemoryBlock SpoolBuffer;

// Converts all articles of one spool file. A file that cannot be opened, or
// is not an ordinary file, is reported on debug_output and passed over; a
// read that fails ends the file there, the article it cut short left out,
// and is reported the same way.
void ConvertSpoolFile(std::string_view path, PacketForm* form = nullptr);
// Reads one article of the open spool file and writes it when it qualifies;
// in the QWKE form when form asks for it. The body ends at a separator line,
// but never at the rest of a line that the 255-character cut split: only a
// line's first piece can separate.
void ConvertArticle(PacketForm* form = nullptr);
// True for a line that ends the body of an article: "From " at its start,
// a "9" and one of ".", ":" or "!" after it; or a mailbox "From " line
// (sender and date) of any year.
bool IsSeparatorLine(std::string_view line);
