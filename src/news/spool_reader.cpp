#include "news/spool_reader.h"

#include "io/dos_calls.h"
#include "base/vector_loops.h"
#include "news/spool_scan.h"

#if ZT_SSE2
#include <emmintrin.h>
#endif

SpoolReaderRecord SpoolReader;

namespace {
constexpr std::uint8_t EndMark = 26;

// Makes sure the buffer holds an unread byte; false at the end of the data.
// A failed read ends the data as the end of the file does.
bool Fill() {
  SpoolFileState& f = SpoolReader.File;
  if (f.Pos < f.Count) return true;
  if (f.DataEnded) return false;
  DosResult r = DosRead(f.Handle, SpoolBuffer, SpoolBufferBytes);
  f.MarksBase = SpoolFileState{}.MarksBase;  // the marks were of the old bytes
  f.Pos = 0;
  f.Count = r.Error ? 0 : static_cast<std::uint32_t>(r.Value);
  if (r.Error) f.ReadError = r.Error;
  if (f.Count == 0) f.DataEnded = true;
  return f.Count != 0;
}
}  // namespace

int OpenSpoolFile(std::string_view path) {
  SpoolReader.File = SpoolFileState{};
  // A link is not followed: whoever may write the spool directory could
  // otherwise put any file this run may read into the packet.
  DosResult r = DosOpenOrdinary(path, Links::Refuse);
  if (r.Error) return r.Error;
  SpoolReader.File.Handle = static_cast<int>(r.Value);
  return 0;
}

void CloseSpoolFile() {
  if (SpoolReader.File.Handle >= 0) DosClose(SpoolReader.File.Handle);  // read-only: nothing to lose
  SpoolReader.File = SpoolFileState{};
}

void ResetSpoolReader() {
  CloseSpoolFile();
  SpoolReader = SpoolReaderRecord{};
}

namespace {
// The line rules, byte by byte. Most lines are read as views (below): this
// reads the others, and those at the buffer's end.
std::size_t ReadLineByRules(char* out, std::size_t capacity) {
  std::size_t stored = 0;
  bool ended_by_mark = false;  // by byte 26 or the end of the data
  for (;;) {
    if (!Fill()) {
      ended_by_mark = true;
      break;
    }
    const std::uint8_t* p = SpoolBuffer + SpoolReader.File.Pos;
    const std::uint8_t* end = SpoolBuffer + SpoolReader.File.Count;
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
    SpoolReader.File.Pos = static_cast<std::uint32_t>(p - SpoolBuffer);
    if (line_done) break;
  }
  if (ended_by_mark && stored == 0) out[stored++] = static_cast<char>(EndMark);
  return stored;
}
}  // namespace

void ReadSpoolLine(std::size_t capacity) {
  if (capacity > 255) capacity = 255;
  if (capacity == 0) capacity = 1;  // room for the one character every line may hold
  SpoolReader.CurrentLine.Length = static_cast<unsigned char>(ReadLineByRules(SpoolReader.CurrentLine.Data, capacity));
}

namespace {
// A bit for each byte of 26 or below of 64: line feeds, carriage returns,
// 26, and the tabs and control bytes that header lines hardly ever hold.
// The SSE2 form, four compares of 16 bytes, takes half the instructions of
// the whole run that the byte loop takes.
std::uint64_t FindLow64(const std::uint8_t* in) {
  std::uint64_t hits = 0;
#if ZT_SSE2
  for (std::size_t i = 0; i < 64; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(26)), v);
    hits |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(low))} << i;
  }
#else
  for (std::size_t i = 0; i < 64; ++i)
    if (in[i] <= 26) hits |= std::uint64_t{1} << i;
#endif
  return hits;
}

void FindMarks(const std::uint8_t* in, std::uint64_t* marks) {
  for (std::uint32_t w = 0; w < MarkWords; ++w) marks[w] = FindLow64(in + 64 * w);
}

std::string_view LineByRules() {
  ReadSpoolLine(255);
  return SpoolReader.CurrentLine.View();
}
}  // namespace

std::string_view ReadSpoolLineViewFindingMarks() {
  // The marks of 512 bytes are found at once and serve every line that
  // ends among them, about nine header lines, with no copy. A window is
  // taken where a line does not end in the one before, and only where the
  // buffer's data fills it; near the data's end, and where the first mark
  // is not a line feed (a carriage return, 26, or a tab or other control
  // byte, which the rules keep), the rules read the line from its start.
  SpoolFileState& f = SpoolReader.File;
  const std::uint32_t start = f.Pos;
  if (start > f.Count || f.Count - start < MarksBytes) return LineByRules();
  f.MarksBase = start;
  FindMarks(SpoolBuffer + start, f.Marks);
  const char* text = reinterpret_cast<const char*>(SpoolBuffer) + start;
  const std::uint32_t end = MarkedLineEnd(f, start);
  if (end != UINT32_MAX) {
    f.Pos = end + 1;
    return {text, end - start};
  }
  // No line feed within 255 characters: the first mark is another byte, or
  // the 255th character ends the line and the rest is the next one.
  for (std::uint32_t i = 0; i < 255; ++i)
    if (SpoolBuffer[start + i] <= 26) return LineByRules();
  f.Pos = start + 255;
  return {text, 255};
}

bool SpoolAtEndAfterRefill() {
  if (!Fill()) return true;
  return SpoolBuffer[SpoolReader.File.Pos] == EndMark;
}
