#include "news/spool_reader.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  if (capacity == 0) capacity = 1;  // room for the one character every line may hold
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
#if defined(__SSE2__)
      // Most bytes are none of the three that matter: sixteen at a time are
      // tested and stored whole while the line has room for all of them.
      if (capacity - stored >= 16 && end - p >= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))),
                                   _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(EndMark))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + stored), v);
        int bits = _mm_movemask_epi8(hit);
        if (bits == 0) {
          stored += 16;
          p += 16;
          if (stored == capacity) {
            line_done = true;
            break;
          }
          continue;
        }
        auto n = static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(bits)));
        stored += n;
        std::uint8_t c = p[n];
        p += n + 1;
        if (c == '\r') continue;
        line_done = true;
        ended_by_mark = c == EndMark;
        break;
      }
#endif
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

bool SpoolAtEndAfterRefill() {
  if (!Fill()) return true;
  return SpoolBuffer[SpoolFile.Pos] == EndMark;
}
