#pragma once
// Runs of plain body lines, taken from the spool buffer into the message
// stream in one pass. Most body lines are plain: ended by a line feed, shorter
// than 255 characters, without carriage return or byte 26, and not beginning
// with "F" (so no separator). For those, the line-by-line rules write the
// bytes as they are with each line feed turned into the QWK line end; taking
// them 64 bytes at a time costs no call, copy or test per line.
#include <cstddef>
#include <cstdint>

// Takes the plain lines that follow in the spool buffer, at most max_lines of
// them and at most max_bytes bytes in all, and appends them to PacketFiles.Messages
// with QWK line ends. Stops before any line that is not plain, and before the
// last line in the buffer, so that the byte after the run is in the buffer
// and is not 26 (the end of the data is never met here). Returns the number
// of lines taken; SpoolReader.File.Pos, the stream and BodyBytes move past them.
std::int32_t TakePlainBodyLines(std::int32_t max_lines, std::int64_t max_bytes);

// Tests: the widest blocks the processor has (AVX2, else 16 bytes), the
// 16-byte blocks alone, or no runs at all (every line by the line-by-line
// rules), which must all give the same bytes.
enum class BodyBlocks { Widest, Narrow, None };
void UseBodyBlocksForTests(BodyBlocks blocks);
