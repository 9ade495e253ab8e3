#pragma once
// One file deflated by a pool of threads into one ordinary raw deflate
// stream. The file is read in chunks of ZipChunkBytes; each chunk is
// deflated on its own, primed with the last 32 KiB of the chunk before it
// (deflateSetDictionary), and ended on a byte boundary (a sync flush), the
// last one with the final block, so the pieces joined in order are the
// stream a single deflate would make, at nearly its ratio. Each chunk's
// CRC-32 is joined to the file's with crc32_combine. A fixed number of chunks
// is in flight, whatever the file's size, so memory stays bounded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr std::size_t ZipChunkBytes = 256 * 1024;

struct DeflateSettings {
  int Level = 6;    // zlib's 0 to 9; zip's default is 6
  int Threads = 1;  // 1 to ZipMaxThreads
};
constexpr int ZipMaxThreads = 16;

// Starts the pool (or restarts it with other settings). A thread whose
// zlib state cannot be made fails every chunk it takes.
void StartDeflatePool(const DeflateSettings& settings);
// Ends and joins the threads.
void StopDeflatePool();

// Where each deflated piece goes, in order; false stops the file (the
// sink keeps its own reason).
using DeflatedPieceSink = bool (*)(void* context, const unsigned char* bytes, std::size_t count);

struct DeflatedFile {
  std::uint32_t Crc = 0;
  std::uint64_t Bytes = 0;       // read from the file
  std::uint64_t Deflated = 0;    // handed to the sink
  std::string Error;             // empty on success; else why, without the file's name
  bool SinkFailed = false;       // the sink said stop
};

// Reads the open file (from its start) to its end: exactly expected_size
// bytes, or an error saying that it shrank or grew (or changed) meanwhile.
DeflatedFile DeflateOpenFile(int handle, std::uint64_t expected_size, DeflatedPieceSink sink, void* context);
