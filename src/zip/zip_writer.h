#pragma once
// The zip container around already-deflated data, written by minizip in its
// raw mode: each entry's deflate stream goes in as it is, with the CRC-32 and
// size given at its end; minizip writes the local headers (patching their
// sizes), the central directory and its end. minizip's file calls come here
// and go through the platform layer's files, so a full disk and its fault
// seam reach them. Archives stay below 4 GiB: without zip64, which QWK
// readers do not know, no offset or size may pass 0xFFFFFFFF.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "os/os_error.h"

constexpr std::uint64_t ZipLimitBytes = 0xFFFFFFFFu;

struct ZipOutput {
  void* Zip = nullptr;       // minizip's handle
  int Handle = -1;
  std::uint64_t Position = 0;
  OsError Error;             // the first failed file call
  bool Failed = false;       // minizip failed, or the archive was given up
  bool TooLarge = false;     // a write would have passed ZipLimitBytes
};

// Creates the file at a temporary name of ours, made new as
// CreateTemporary makes it (a link there fails). false with Error or
// TooLarge set.
bool ZipCreate(ZipOutput& out, const std::string& path);
// One entry: name inside the archive, the file's modification time (seconds
// since 1970, shown in local time as zip does).
bool ZipBeginEntry(ZipOutput& out, const std::string& name, std::int64_t modified_seconds);
bool ZipPutDeflated(ZipOutput& out, const unsigned char* bytes, std::size_t count);
bool ZipEndEntry(ZipOutput& out, std::uint64_t size, std::uint32_t crc);
// Writes the central directory and closes the file.
bool ZipFinish(ZipOutput& out);
// After a failure: closes what is open, writing nothing more.
void ZipAbandon(ZipOutput& out);
// Why the latest call failed, in words.
std::string ZipFailureReason(const ZipOutput& out);
