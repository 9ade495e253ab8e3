#include "packet/message_stream.h"

#include <cstring>

#include "dos/dos_file.h"

namespace {
void Fail(MessageStream& s, int error) {
  if (!s.Error) s.Error = error;
}

std::uint32_t BufferEnd(const MessageStream& s) { return s.BufferStart + s.BufferUsed; }

// Writes count bytes at file offset at; a short write is a full disk.
bool WriteToDisk(MessageStream& s, std::uint32_t at, const void* bytes, std::size_t count) {
  if (s.DiskPosition != at) {
    DosResult r = DosSeek(s.Handle, at, DosFromStart);
    if (r.Error) {
      Fail(s, r.Error);
      return false;
    }
    s.DiskPosition = at;
  }
  DosResult r = DosWrite(s.Handle, bytes, count);
  if (r.Error) {
    Fail(s, r.Error);
    return false;
  }
  if (r.Value != static_cast<std::int64_t>(count)) {
    Fail(s, DosDiskFull);
    return false;
  }
  s.DiskPosition = at + static_cast<std::uint32_t>(count);
  if (s.DiskPosition > s.DiskSize) s.DiskSize = s.DiskPosition;
  return true;
}

// Makes room in a full buffer: writes it out up to KeepFrom when that lies
// in its second half, else all of it. Keeping more would cost more writes
// than the one rewrite in the file that it saves.
void MakeRoom(MessageStream& s) {
  std::uint32_t out = s.BufferUsed;
  if (s.KeepFrom >= s.BufferStart + MessageStreamBufferBytes / 2 && s.KeepFrom < BufferEnd(s))
    out = s.KeepFrom - s.BufferStart;
  if (!WriteToDisk(s, s.BufferStart, s.Buffer, out)) return;
  std::memmove(s.Buffer, s.Buffer + out, s.BufferUsed - out);
  s.BufferStart += out;
  s.BufferUsed -= out;
}
}  // namespace

void StartStream(MessageStream& s, int handle, std::string_view path, std::uint32_t size, std::uint32_t at_position) {
  s.Handle = handle;
  s.Path = path;
  s.BufferStart = at_position;
  s.BufferUsed = 0;
  s.Position = at_position;
  s.DiskSize = size;
  s.DiskPosition = at_position;
  s.KeepFrom = 0;
  s.Error = 0;
}

void StreamFlush(MessageStream& s) {
  if (s.Error || s.BufferUsed == 0) return;
  if (!WriteToDisk(s, s.BufferStart, s.Buffer, s.BufferUsed)) return;
  s.BufferStart = BufferEnd(s);
  s.BufferUsed = 0;
}

void StreamWriteThrough(MessageStream& s, const void* bytes, std::size_t count) {
  const std::uint8_t* p = static_cast<const std::uint8_t*>(bytes);
  while (count && !s.Error) {
    // Offsets are 32-bit: a file that would pass 4 GiB cannot be written.
    if (count > UINT32_MAX - s.Position) return Fail(s, DosDiskFull);
    if (s.Position < s.BufferStart && count <= s.BufferStart - s.Position) {
      if (WriteToDisk(s, s.Position, p, count)) s.Position += static_cast<std::uint32_t>(count);
      return;
    }
    if (s.Position < s.BufferStart || s.Position > BufferEnd(s)) {
      StreamFlush(s);
      if (s.Error) return;
      s.BufferStart = s.Position;
    }
    if (s.Position - s.BufferStart == MessageStreamBufferBytes) {
      MakeRoom(s);
      if (s.Error) return;
    }
    std::size_t offset = s.Position - s.BufferStart;
    std::size_t room = MessageStreamBufferBytes - offset;
    std::size_t take = count < room ? count : room;
    std::memcpy(s.Buffer + offset, p, take);
    p += take;
    count -= take;
    s.Position += static_cast<std::uint32_t>(take);
    if (offset + take > s.BufferUsed) s.BufferUsed = static_cast<std::uint32_t>(offset + take);
  }
}

std::uint32_t StreamPosition(const MessageStream& s) { return s.Position; }

std::uint32_t StreamSize(const MessageStream& s) {
  std::uint32_t end = BufferEnd(s);
  return end > s.DiskSize ? end : s.DiskSize;
}

void StreamSeek(MessageStream& s, std::uint32_t position) { s.Position = position; }

void StreamClose(MessageStream& s) {
  if (s.Handle < 0) return;
  StreamFlush(s);
  int error = DosClose(s.Handle);
  s.Handle = -1;
  if (error) Fail(s, error);
}
