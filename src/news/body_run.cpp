#include "news/body_run.h"

#include "news/message_writer.h"
#include "news/spool_reader.h"
#include "news/spool_scan.h"
#include "packet/message_file.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace {
constexpr std::size_t BlockBytes = 64;

struct BlockMarks {
  std::uint64_t LineFeeds = 0;  // a bit per line feed of the block
  std::uint64_t Others = 0;     // a bit per carriage return or byte 26
};

// Copies 64 bytes with each line feed turned into the QWK line end: one test
// for most lines, whose lengths no branch can foretell.
BlockMarks CopyBlock(const std::uint8_t* in, std::uint8_t* out) {
  BlockMarks marks;
#if defined(__x86_64__)
  for (std::size_t i = 0; i < BlockBytes; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    __m128i feeds = _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'));
    __m128i others = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8(26)));
    // '\n' xor ('\n' xor line end) is the line end; other bytes stay.
    __m128i flip = _mm_and_si128(feeds, _mm_set1_epi8(static_cast<char>('\n' ^ QwkLineEnd)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_xor_si128(v, flip));
    marks.LineFeeds |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(feeds))} << i;
    marks.Others |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(others))} << i;
  }
#else
  for (std::size_t i = 0; i < BlockBytes; ++i) {
    std::uint8_t c = in[i];
    out[i] = c == '\n' ? QwkLineEnd : c;
    if (c == '\n') marks.LineFeeds |= std::uint64_t{1} << i;
    if (c == '\r' || c == 26) marks.Others |= std::uint64_t{1} << i;
  }
#endif
  return marks;
}

// The bytes of the run: whole blocks that lie in the buffer before its last
// byte, in the stream's free space, and within max_bytes.
std::size_t RunLimit(std::int64_t max_bytes) {
  std::size_t limit = SpoolFile.Count - SpoolFile.Pos - 1;
  std::size_t room = StreamRoomBytes(MessageFile);
  if (room < limit) limit = room;
  if (static_cast<std::uint64_t>(max_bytes) < limit) limit = static_cast<std::size_t>(max_bytes);
  return limit;
}
}  // namespace

std::int32_t TakePlainBodyLines(std::int32_t max_lines, std::int64_t max_bytes) {
  if (max_lines <= 0 || max_bytes <= 0 || SpoolFile.Pos >= SpoolFile.Count) return 0;
  const std::uint8_t* in = SpoolBuffer + SpoolFile.Pos;
  if (in[0] == 'F') return 0;
  std::size_t limit = RunLimit(max_bytes);
  std::uint8_t* out = MessageFile.Buffer + MessageFile.BufferUsed;
  std::size_t line_start = 0;  // of the line being looked at
  std::int32_t lines = 0;
  bool stop = false;
  for (std::size_t i = 0; !stop && i + BlockBytes <= limit; i += BlockBytes) {
    BlockMarks marks = CopyBlock(in + i, out + i);
    for (std::uint64_t feeds = marks.LineFeeds; feeds && !stop; feeds &= feeds - 1) {
      auto bit = static_cast<unsigned>(__builtin_ctzll(feeds));
      std::size_t end = i + bit;  // the line feed; in[end + 1] is in the buffer
      bool plain = (marks.Others & ((std::uint64_t{1} << bit) - 1)) == 0 && end - line_start < 255 && in[end + 1] != 26;
      if (!plain) {
        stop = true;
        break;
      }
      ++lines;
      line_start = end + 1;
      stop = lines == max_lines || in[line_start] == 'F';
    }
    // A carriage return or 26 after the last line feed, or a line that has
    // grown too long, is left to the line-by-line rules.
    if (marks.Others || i + BlockBytes - line_start >= 255) stop = true;
  }
  SpoolFile.Pos += static_cast<std::uint32_t>(line_start);
  StreamCommit(MessageFile, line_start);
  BodyBytes += static_cast<std::int32_t>(line_start);
  return lines;
}
