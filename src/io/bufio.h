#pragma once
// A disk file as an array of fixed-size records numbered from 0, appended
// to through one large buffer per file: writes collect records and go out
// in one system write. Each operation returns true when it failed or found
// no data.
#include <cstdint>
#include <string>
#include <string_view>

#include "io/memory_block.h"

struct BufFile {
  std::string Name;
  int Handle = -1;
  std::uint16_t Capacity = 0;  // records the buffer holds
  std::uint16_t RecSize = 0;
  std::uint16_t BufBytes = 0;  // Capacity * RecSize, at most 65024
  MemoryBlock Buffer = nullptr;
  std::uint32_t BufStart = 0;  // record number of buffer slot 0
  std::uint16_t Pos = 0;       // slot of the current record
  std::uint16_t Count = 0;     // slots that hold file data
  bool Dirty = false;          // slots not yet in the file
  bool Refused = false;        // no place to append at: no record is taken
};

constexpr std::uint16_t BufMaxBytes = 65024;

// Opens an existing file for reading and writing.
bool BufOpen(BufFile& f, std::string_view name, std::uint16_t capacity, std::uint16_t rec_size);
// Writes pending records; the current record starts an empty window.
bool BufFlush(BufFile& f);
// The record after the last whole record becomes current.
bool BufSeekEnd(BufFile& f);
bool BufWrite(BufFile& f, const void* source);
// Writes pending records, closes the file and releases the buffer; a second
// close does nothing and returns false. True: the records or the close failed.
bool BufClose(BufFile& f);
// Closes the file and releases the buffer without writing pending records,
// as the end of the process would leave them: for a run that stopped.
void BufRelease(BufFile& f);
