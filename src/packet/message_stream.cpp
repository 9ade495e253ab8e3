#include "packet/message_stream.h"

#include <cstring>

#include "io/dos_calls.h"
#include "os/write_behind.h"

namespace {
constexpr std::size_t BlockBytes = MessageStreamBufferBytes + BlockPageBytes;

void Fail(MessageStream& s, int error) {
  if (!s.Error) s.Error = error;
}

std::uint32_t BufferEnd(const MessageStream& s) { return s.BufferStart + s.BufferUsed; }

// Buffer at BufferStart's place in a page of the current block.
void PlaceBuffer(MessageStream& s) { s.Buffer = s.Blocks[s.Current] + s.BufferStart % BlockPageBytes; }

bool Check(MessageStream& s, DosResult r, std::size_t count) {
  if (r.Error) {
    Fail(s, r.Error);
    return false;
  }
  if (r.Value != static_cast<std::int64_t>(count)) {
    Fail(s, DosDiskFull);
    return false;
  }
  return true;
}

// Takes the result of the write the thread has been making; false when it
// failed.
bool FinishWriting(MessageStream& s) {
  if (!s.Writing) return !s.Error;
  s.Writing = false;
  return Check(s, DosWriteResult(FinishWriteBehind()), s.WritingBytes);
}

bool MoveTo(MessageStream& s, std::uint32_t at) {
  if (s.DiskPosition == at) return true;
  DosResult r = DosSeek(s.Handle, at, DosFromStart);
  if (r.Error) {
    Fail(s, r.Error);
    return false;
  }
  s.DiskPosition = at;
  return true;
}

void Advance(MessageStream& s, std::uint32_t at, std::size_t count) {
  s.DiskPosition = at + static_cast<std::uint32_t>(count);
  if (s.DiskPosition > s.DiskSize) s.DiskSize = s.DiskPosition;
}

// Writes count bytes at file offset at, after every write under way; a short
// write is a full disk.
bool WriteToDisk(MessageStream& s, std::uint32_t at, const void* bytes, std::size_t count) {
  if (!FinishWriting(s) || !MoveTo(s, at)) return false;
  if (!Check(s, DosWrite(s.Handle, bytes, count), count)) return false;
  Advance(s, at, count);
  return true;
}

// Makes room in a full buffer: hands it to the writer thread up to KeepFrom
// when that lies in its second half, else all of it, and goes on in the
// other block with the bytes kept. Keeping more would cost more writes than
// the one rewrite in the file that it saves.
void MakeRoom(MessageStream& s) {
  std::uint32_t out = s.BufferUsed;
  if (s.KeepFrom >= s.BufferStart + MessageStreamBufferBytes / 2 && s.KeepFrom < BufferEnd(s))
    out = s.KeepFrom - s.BufferStart;
  if (!FinishWriting(s) || !MoveTo(s, s.BufferStart)) return;
  StartWriteBehind(s.Handle, s.Buffer, out);
  s.Writing = true;
  s.WritingBytes = out;
  Advance(s, s.BufferStart, out);
  const std::uint8_t* kept = s.Buffer + out;
  s.Current = 1 - s.Current;
  s.BufferStart += out;
  s.BufferUsed -= out;
  PlaceBuffer(s);
  std::memcpy(s.Buffer, kept, s.BufferUsed);
}
}  // namespace

void AllocateStreamBuffers(MessageStream& s) {
  for (MemoryBlock& block : s.Blocks)
    if (!block) AllocatePageAlignedBlock(block, BlockBytes);
}

void StartStream(MessageStream& s, int handle, std::string_view path, std::uint32_t size, std::uint32_t at_position) {
  AllocateStreamBuffers(s);
  s.Handle = handle;
  s.Path = path;
  s.Current = 0;
  s.Writing = false;
  s.BufferStart = at_position;
  s.BufferUsed = 0;
  s.Position = at_position;
  s.DiskSize = size;
  s.DiskPosition = at_position;
  s.KeepFrom = 0;
  s.Error = 0;
  s.CutAtClose = false;
  PlaceBuffer(s);
}

void StreamFlush(MessageStream& s) {
  if (s.Error) return;
  if (s.BufferUsed == 0) {
    FinishWriting(s);
    return;
  }
  if (!WriteToDisk(s, s.BufferStart, s.Buffer, s.BufferUsed)) return;
  s.BufferStart = BufferEnd(s);
  s.BufferUsed = 0;
  PlaceBuffer(s);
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
      PlaceBuffer(s);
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

void StreamDiscardFrom(MessageStream& s, std::uint32_t position) {
  if (position < s.BufferStart) {
    s.BufferStart = position;
    s.BufferUsed = 0;
    PlaceBuffer(s);
  } else if (position < BufferEnd(s)) {
    s.BufferUsed = position - s.BufferStart;
  }
  if (s.DiskSize > position) {
    s.DiskSize = position;
    s.CutAtClose = true;
  }
  s.Position = position;
  if (s.KeepFrom > position) s.KeepFrom = position;
}

void StreamClose(MessageStream& s) {
  if (s.Handle >= 0) {
    StreamFlush(s);
    FinishWriting(s);
    if (s.CutAtClose && !s.Error) {
      if (int error = DosTruncate(s.Handle, s.DiskSize)) Fail(s, error);
    }
    int error = DosClose(s.Handle);
    s.Handle = -1;
    if (error) Fail(s, error);
  }
  s.Writing = false;
  for (MemoryBlock& block : s.Blocks) FreeBlock(block);
  s.Buffer = nullptr;
}
