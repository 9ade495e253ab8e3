#pragma once
// A buffered write stream over one file by handle, with 32-bit positions.
// The buffer holds one run of the file's bytes; writes inside or right after
// it land in memory, so rewriting a header that is still buffered costs no
// system call. A full buffer goes out in one write, except the bytes from
// KeepFrom on (the header of the message being written), which stay for the
// rewrite when they take at most half the buffer. A write behind the buffer
// goes straight to the file. The error
// status is sticky: once set, further writes do nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

constexpr std::size_t MessageStreamBufferBytes = 65408;

struct MessageStream {
  int Handle = -1;
  std::string Path;
  std::uint8_t Buffer[MessageStreamBufferBytes];
  std::uint32_t BufferStart = 0;  // file offset of Buffer[0]
  std::uint32_t BufferUsed = 0;
  std::uint32_t Position = 0;
  std::uint32_t DiskSize = 0;      // size of the file on disk
  std::uint32_t DiskPosition = 0;  // the handle's position
  std::uint32_t KeepFrom = 0;      // a full buffer keeps the bytes from here on
  int Error = 0;                   // DOS code of the first failure, 0 when none
};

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
// The bytes, then one more.
inline void StreamWriteLine(MessageStream& s, std::string_view line, std::uint8_t end) {
  if (!StreamAppends(s, line.size() + 1)) {
    StreamWriteThrough(s, line.data(), line.size());
    return StreamWriteThrough(s, &end, 1);
  }
  if (!line.empty()) std::memcpy(s.Buffer + s.BufferUsed, line.data(), line.size());
  s.Buffer[s.BufferUsed + line.size()] = end;
  s.BufferUsed += static_cast<std::uint32_t>(line.size() + 1);
  s.Position += static_cast<std::uint32_t>(line.size() + 1);
}
std::uint32_t StreamPosition(const MessageStream& s);
std::uint32_t StreamSize(const MessageStream& s);
void StreamSeek(MessageStream& s, std::uint32_t position);
// Writes out the buffer (when no error is set).
void StreamFlush(MessageStream& s);
// Flushes and closes the handle; the first failure stays in Error.
void StreamClose(MessageStream& s);
