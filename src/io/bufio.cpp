#include "io/bufio.h"

#include <cstring>

#include "io/file_ops.h"

namespace {

std::uint8_t* Slot(BufFile& f, std::uint16_t i) { return f.Buffer + static_cast<std::size_t>(i) * f.RecSize; }

bool BufInit(BufFile& f, int handle, std::uint16_t capacity, std::uint16_t rec_size) {
  // A record of 0 bytes or a window of 0 records would leave no room to
  // work in; the smallest sound values are 1.
  if (rec_size == 0) rec_size = 1;
  std::uint16_t limit = static_cast<std::uint16_t>(BufMaxBytes / rec_size);
  if (capacity > limit) capacity = limit;
  if (capacity == 0) capacity = 1;
  f.Capacity = capacity;
  f.RecSize = rec_size;
  f.BufBytes = static_cast<std::uint16_t>(capacity * rec_size);
  f.Count = 0;
  f.Pos = 0;
  f.BufStart = 0;
  f.Dirty = false;
  f.Handle = handle;
  if (handle == -1) {
    f.Buffer = nullptr;
    return true;
  }
  AllocateBlock(f.Buffer, f.BufBytes);
  return false;
}
}  // namespace

bool BufOpen(BufFile& f, std::string_view name, std::uint16_t capacity, std::uint16_t rec_size) {
  f.Name.assign(name);
  f.Handle = FileOpen(name, 2);
  f.Refused = false;
  return BufInit(f, f.Handle, capacity, rec_size);
}

bool BufFlush(BufFile& f) {
  if (!f.Buffer) return true;
  bool failed = false;
  if (f.Dirty) {
    FileSeekRecord(f.Handle, f.BufStart, f.RecSize, DosFromStart);
    f.Dirty = false;
    if (FileLastError() != 0) {
      // Records that cannot be placed are dropped, never written elsewhere;
      // the window starts again where they would have gone, leaving no hole.
      f.Pos = 0;
      f.Count = 0;
      return true;
    }
    FileWrite(f.Handle, f.Buffer, static_cast<std::uint16_t>(f.Count * f.RecSize));
    failed = ShortWrite;
  }
  f.BufStart += f.Pos;
  f.Pos = 0;
  f.Count = 0;
  FileSeekRecord(f.Handle, f.BufStart, f.RecSize, DosFromStart);
  return failed;
}

bool BufSeekEnd(BufFile& f) {
  if (!f.Buffer) return true;
  bool failed = f.Dirty && BufFlush(f);
  FileSeek(f.Handle, 0, DosFromEnd);
  f.Pos = 0;
  f.Count = 0;
  // Without the length there is no place to append: the file takes no
  // records rather than some at a position left from another file.
  if (FileLastError() != 0) {
    f.Refused = true;
    return true;
  }
  // A trailing partial record is not counted; the next flush overwrites it.
  f.BufStart = FileLastPosition() / f.RecSize;
  return failed;
}

bool BufWrite(BufFile& f, const void* source) {
  if (f.Refused || !f.Buffer) return true;
  bool failed = (!f.Dirty || f.Pos >= f.Capacity) && BufFlush(f);
  std::memcpy(Slot(f, f.Pos), source, f.RecSize);
  ++f.Pos;
  if (f.Count < f.Pos) ++f.Count;
  f.Dirty = true;
  return failed;
}

void BufRelease(BufFile& f) {
  if (f.Handle != -1) FileClose(f.Handle);
  f.Handle = -1;
  FreeBlock(f.Buffer);
  f.Dirty = false;
}

bool BufClose(BufFile& f) {
  if (!f.Buffer) return false;
  bool failed = false;
  if (f.Handle != -1) {
    failed = BufFlush(f);
    if (FileClose(f.Handle) != 0) failed = true;
    f.Handle = -1;
  }
  FreeBlock(f.Buffer);
  return failed;
}
