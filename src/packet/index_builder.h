#pragma once
// The index files: one NDX file per conference and PERSONAL.NDX, written
// from what the conversion noted of each message (packet/index_feed.h) into
// the directory of MESSAGES.DAT, which is not read. Any index file that
// cannot be created, opened, positioned, written or closed stops the run
// with "Unable to write index file: " (exit code 1), before anything is packed.
#include <cstdint>
#include <string>
#include <string_view>

#include "io/bufio.h"

// packet_size is the size of MESSAGES.DAT, shown in the progress line.
void BuildIndexes(std::string_view messages_path, std::uint32_t packet_size);

// Opens an index (creating it when missing) with its position at the end.
void OpenIndexForAppend(BufFile& index, std::string_view name);
// Closes an index and deletes it when it holds no record.
void CloseIndex(BufFile& index, std::string_view name);
// Appends the record number and the current conference byte.
void WriteNdxRecord(BufFile& index, std::int32_t record);
