#include "news/spool_reader.h"

#include "dos/dos_file.h"
#include "news/spool_scan.h"

std::string SpoolPath;
BoundedText<255> CurrentLine;
SpoolFileState SpoolFile;

namespace {
constexpr std::uint8_t EndMark = 26;

// Makes sure the buffer holds an unread byte; false at the end of the data.
// A failed read ends the data as the end of the file does.
bool Fill() {
  SpoolFileState& f = SpoolFile;
  if (f.Pos < f.Count) return true;
  if (f.DataEnded) return false;
  SysResult r = SysRead(f.Handle, SpoolBuffer, SpoolBufferBytes);
  f.Pos = 0;
  f.Count = r.Error ? 0 : static_cast<std::uint32_t>(r.Value);
  if (f.Count == 0) f.DataEnded = true;
  return f.Count != 0;
}
}  // namespace

int OpenSpoolFile(std::string_view path) {
  SpoolFile = SpoolFileState{};
  SysResult r = SysOpen(path, SysReadOnly);
  if (r.Error) return r.Error;
  SpoolFile.Handle = static_cast<int>(r.Value);
  return 0;
}

void CloseSpoolFile() {
  if (SpoolFile.Handle >= 0) SysClose(SpoolFile.Handle);  // read-only: nothing to lose
  SpoolFile = SpoolFileState{};
}

void ReadSpoolLine(std::size_t capacity) {
  if (capacity > 255) capacity = 255;
  char* out = CurrentLine.Data;
  std::size_t stored = 0;
  bool ended_by_mark = false;  // by byte 26 or the end of the data
  for (;;) {
    if (!Fill()) {
      ended_by_mark = true;
      break;
    }
    const std::uint8_t* p = SpoolBuffer + SpoolFile.Pos;
    const std::uint8_t* end = SpoolBuffer + SpoolFile.Count;
    bool line_done = false;
    while (p < end) {
      std::uint8_t c = *p++;
      if (c == '\n') {
        line_done = true;
        break;
      }
      if (c == '\r') continue;
      if (c == EndMark) {
        line_done = ended_by_mark = true;
        break;
      }
      out[stored++] = static_cast<char>(c);
      if (stored == capacity) {
        line_done = true;
        break;
      }
    }
    SpoolFile.Pos = static_cast<std::uint32_t>(p - SpoolBuffer);
    if (line_done) break;
  }
  if (ended_by_mark && stored == 0) out[stored++] = static_cast<char>(EndMark);
  CurrentLine.Length = static_cast<unsigned char>(stored);
}

bool SpoolAtEnd() {
  if (!Fill()) return true;
  return SpoolBuffer[SpoolFile.Pos] == EndMark;
}
