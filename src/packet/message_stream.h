#pragma once
// A buffered write stream over one file by handle, with 32-bit positions.
// The buffer holds one run of the file's bytes; writes inside or right after
// it land in memory, so rewriting a header that is still buffered costs no
// system call. A full buffer goes out in one write, except the bytes from
// KeepFrom on (the header of the message being written), which stay for the
// rewrite when they take at most half the buffer. A write behind the buffer
// goes straight to the file. The error status is sticky: once set, further
// writes do nothing.
//
// There are two buffers of 1 MiB, each in a page-aligned block: a full one
// is written by the platform's writer thread while the other fills, in the
// order the file's bytes come. A failed write is found when the next buffer
// is handed over, or at the flush or close. Each buffer's bytes sit at the
// same place in a page as in the file, which keeps the kernel's copy fast.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "io/memory_block.h"

constexpr std::size_t MessageStreamBufferBytes = 1u << 20;

struct MessageStream {
  int Handle = -1;
  std::string Path;
  std::uint8_t* Buffer = nullptr;  // the file's byte BufferStart, in Blocks[Current]
  MemoryBlock Blocks[2] = {};      // MessageStreamBufferBytes and a page each
  int Current = 0;
  bool Writing = false;  // the other block is being written out
  std::uint32_t WritingBytes = 0;  // of it
  std::uint32_t BufferStart = 0;  // file offset of Buffer[0]
  std::uint32_t BufferUsed = 0;
  std::uint32_t Position = 0;
  std::uint32_t DiskSize = 0;      // size of the file on disk, once all writes are made
  std::uint32_t DiskPosition = 0;  // the handle's position, likewise
  std::uint32_t KeepFrom = 0;      // a full buffer keeps the bytes from here on
  int Error = 0;                   // DOS code of the first failure, 0 when none
  bool CutAtClose = false;         // the disk holds discarded bytes past DiskSize
};

// The buffers, taken before the file is opened (a refusal ends the run with
// nothing open); StartStream takes them too when they are missing.
void AllocateStreamBuffers(MessageStream& s);
// Starts the stream on an open handle whose position is at_position and
// whose size is size.
void StartStream(MessageStream& s, int handle, std::string_view path, std::uint32_t size, std::uint32_t at_position);
void StreamWriteThrough(MessageStream& s, const void* bytes, std::size_t count);
// Most writes append to the buffer and fit in it: those cost one copy.
inline bool StreamAppends(const MessageStream& s, std::size_t count) {
  return !s.Error && s.Position == s.BufferStart + s.BufferUsed && count <= MessageStreamBufferBytes - s.BufferUsed &&
         count <= UINT32_MAX - s.Position;
}
inline void StreamWrite(MessageStream& s, const void* bytes, std::size_t count) {
  if (!StreamAppends(s, count)) return StreamWriteThrough(s, bytes, count);
  if (count) std::memcpy(s.Buffer + s.BufferUsed, bytes, count);
  s.BufferUsed += static_cast<std::uint32_t>(count);
  s.Position += static_cast<std::uint32_t>(count);
}
// The free space where the next appended bytes go, when count of them fit
// there; else null. A line read straight into it is written without a copy.
inline std::uint8_t* StreamRoom(MessageStream& s, std::size_t count) {
  return StreamAppends(s, count) ? s.Buffer + s.BufferUsed : nullptr;
}
// How many bytes can be appended in the free space, 0 when the stream does
// not append there (an error, or the position elsewhere).
inline std::size_t StreamRoomBytes(const MessageStream& s) {
  if (!StreamAppends(s, 0)) return 0;
  std::size_t room = MessageStreamBufferBytes - s.BufferUsed;
  std::size_t limit = UINT32_MAX - s.Position;
  return room < limit ? room : limit;
}
// Takes in count bytes already written into the free space.
inline void StreamCommit(MessageStream& s, std::size_t count) {
  s.BufferUsed += static_cast<std::uint32_t>(count);
  s.Position += static_cast<std::uint32_t>(count);
}
// The bytes, then one more. Bytes already in place (read into StreamRoom)
// are not copied.
inline void StreamWriteLine(MessageStream& s, std::string_view line, std::uint8_t end) {
  if (!StreamAppends(s, line.size() + 1)) {
    StreamWriteThrough(s, line.data(), line.size());
    return StreamWriteThrough(s, &end, 1);
  }
  std::uint8_t* at = s.Buffer + s.BufferUsed;
  if (!line.empty() && line.data() != reinterpret_cast<const char*>(at)) std::memcpy(at, line.data(), line.size());
  s.Buffer[s.BufferUsed + line.size()] = end;
  s.BufferUsed += static_cast<std::uint32_t>(line.size() + 1);
  s.Position += static_cast<std::uint32_t>(line.size() + 1);
}
inline std::uint32_t StreamPosition(const MessageStream& s) { return s.Position; }
inline std::uint32_t StreamSize(const MessageStream& s) {
  std::uint32_t end = s.BufferStart + s.BufferUsed;
  return end > s.DiskSize ? end : s.DiskSize;
}
inline void StreamSeek(MessageStream& s, std::uint32_t position) { s.Position = position; }
// Where the buffer holds the count bytes from position on, their place in
// it; null when it does not hold them all, or an error is set. Bytes
// rewritten there are written as a seek and a write would write them.
inline std::uint8_t* StreamBufferedAt(MessageStream& s, std::uint32_t position, std::size_t count) {
  if (s.Error || position < s.BufferStart || count > s.BufferUsed || position - s.BufferStart > s.BufferUsed - count)
    return nullptr;
  return s.Buffer + (position - s.BufferStart);
}
// Forgets every byte from position on, as if never written: the next write
// goes there, and the file ends there at the close.
void StreamDiscardFrom(MessageStream& s, std::uint32_t position);
// Writes out the buffer (when no error is set).
void StreamFlush(MessageStream& s);
// Flushes, closes the handle and releases the buffers; the first failure
// stays in Error.
void StreamClose(MessageStream& s);
