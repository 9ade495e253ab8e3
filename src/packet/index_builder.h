#pragma once
// The index files: one NDX file per conference and PERSONAL.NDX, written
// from MESSAGES.DAT into the directory that holds it. Any index file that
// cannot be created, opened, positioned, written or closed stops the run
// with "Unable to write index file: " (exit code 1), before anything is packed.
#include <cstdint>
#include <string>
#include <string_view>

#include "io/bufio.h"

void BuildIndexes(std::string_view messages_path, std::string_view user_name);
// The same index files from what the conversion noted of each message (see
// packet/index_feed.h) instead of from MESSAGES.DAT, which is not read;
// packet_size is its size.
void BuildIndexesFromFeed(std::string_view messages_path, std::uint32_t packet_size);
// The walk's tests of a header: addressed to the user, whose name has the
// sound code user_code; a cancel, which the conference's index leaves out.
bool HeaderIsPersonal(const std::uint8_t* header, std::string_view user_code);
bool HeaderIsCancel(const std::uint8_t* header);

// Opens an index (creating it when missing) with its position at the end.
void OpenIndexForAppend(BufFile& index, std::string_view name);
// Closes an index and deletes it when it holds no record.
void CloseIndex(BufFile& index, std::string_view name);
// Appends the record number and the current conference byte.
void WriteNdxRecord(BufFile& index, std::int32_t record);
// " Indexing conference # ..." as shown on row 24: 78 characters.
std::string ProgressLine(std::uint32_t conference, std::int64_t record, std::uint32_t packet_size);

// Closes whatever a test left open and forgets the run.
void ResetIndexBuilderForTests();
