#include "news/body_run.h"

#include "base/vector_loops.h"
#include "news/message_writer.h"
#include "news/spool_reader.h"
#include "news/spool_scan.h"
#include "packet/message_file.h"

#if ZT_SSE2
#include <immintrin.h>
#endif

namespace {
constexpr std::size_t BlockBytes = 64;

struct BlockMarks {
  std::uint64_t LineFeeds = 0;  // a bit per line feed of the block
  std::uint64_t Others = 0;     // a bit per carriage return or byte 26
  std::uint64_t Fs = 0;         // a bit per "F", which may begin a separator
};

// Copies 64 bytes with each line feed turned into the QWK line end: one test
// for most lines, whose lengths no branch can foretell; taking runs so,
// rather than line by line, is what keeps "/IN" near the speed of a copy
// (scripts/bench measures it).
BlockMarks CopyBlock(const std::uint8_t* in, std::uint8_t* out) {
  BlockMarks marks;
#if ZT_SSE2
  for (std::size_t i = 0; i < BlockBytes; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    __m128i feeds = _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'));
    __m128i others = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8(26)));
    // '\n' xor ('\n' xor line end) is the line end; other bytes stay.
    __m128i flip = _mm_and_si128(feeds, _mm_set1_epi8(static_cast<char>('\n' ^ QwkLineEnd)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_xor_si128(v, flip));
    marks.LineFeeds |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(feeds))} << i;
    marks.Others |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(others))} << i;
    marks.Fs |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('F'))))} << i;
  }
#else
  for (std::size_t i = 0; i < BlockBytes; ++i) {
    std::uint8_t c = in[i];
    out[i] = c == '\n' ? QwkLineEnd : c;
    if (c == '\n') marks.LineFeeds |= std::uint64_t{1} << i;
    if (c == '\r' || c == 26) marks.Others |= std::uint64_t{1} << i;
    if (c == 'F') marks.Fs |= std::uint64_t{1} << i;
  }
#endif
  return marks;
}

#if ZT_SSE2
// The same in two 32-byte halves, on processors that have AVX2: most bytes
// of a packet pass here, and the halves cut 8 % of the time of "/IN" (a
// quarter of its instructions).
[[gnu::target("avx2")]] inline BlockMarks CopyBlockAvx2(const std::uint8_t* in, std::uint8_t* out) {
  BlockMarks marks;
  for (std::size_t i = 0; i < BlockBytes; i += 32) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    __m256i feeds = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'));
    __m256i others = _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r')), _mm256_cmpeq_epi8(v, _mm256_set1_epi8(26)));
    __m256i flip = _mm256_and_si256(feeds, _mm256_set1_epi8(static_cast<char>('\n' ^ QwkLineEnd)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_xor_si256(v, flip));
    marks.LineFeeds |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(feeds))} << i;
    marks.Others |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(others))} << i;
    marks.Fs |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('F'))))}
                << i;
  }
  return marks;
}
#endif

// The bytes of the run: whole blocks that lie in the buffer before its last
// byte, in the stream's free space, and within max_bytes.
std::size_t RunLimit(std::int64_t max_bytes) {
  std::size_t limit = SpoolReader.File.Count - SpoolReader.File.Pos - 1;
  std::size_t room = StreamRoomBytes(PacketFiles.Messages);
  if (room < limit) limit = room;
  if (static_cast<std::uint64_t>(max_bytes) < limit) limit = static_cast<std::size_t>(max_bytes);
  return limit;
}
}  // namespace

namespace {
template <BlockMarks (*Copy)(const std::uint8_t*, std::uint8_t*)>
[[gnu::always_inline]] inline std::int32_t TakeLines(std::int32_t max_lines, std::int64_t max_bytes) {
  if (max_lines <= 0 || max_bytes <= 0 || SpoolReader.File.Pos >= SpoolReader.File.Count) return 0;
  const std::uint8_t* in = SpoolBuffer + SpoolReader.File.Pos;
  if (in[0] == 'F') return 0;
  std::size_t limit = RunLimit(max_bytes);
  std::uint8_t* out = PacketFiles.Messages.Buffer + PacketFiles.Messages.BufferUsed;
  std::size_t line_start = 0;  // of the line being looked at
  std::int32_t lines = 0;
  bool stop = false;
  for (std::size_t i = 0; !stop && i + BlockBytes <= limit; i += BlockBytes) {
    BlockMarks marks = Copy(in + i, out + i);
    // The whole block at once where every line ending in it is plain, none
    // is followed by "F" or 26 and none is the last one wanted: no branch
    // per line. Only its first line can have begun before the block.
    if (marks.LineFeeds && !marks.Others) {
      std::uint64_t feeds = marks.LineFeeds;
      auto first = static_cast<std::size_t>(__builtin_ctzll(feeds));
      auto last = static_cast<std::size_t>(63 - __builtin_clzll(feeds));
      auto count = static_cast<std::int32_t>(__builtin_popcountll(feeds));
      bool next_stops = (feeds << 1) & marks.Fs;
      if (last == BlockBytes - 1 && (in[i + BlockBytes] == 'F' || in[i + BlockBytes] == 26)) next_stops = true;
      if (!next_stops && i + first - line_start < 255 && count < max_lines - lines) {
        lines += count;
        line_start = i + last + 1;
        continue;
      }
    }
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
  SpoolReader.File.Pos += static_cast<std::uint32_t>(line_start);
  StreamCommit(PacketFiles.Messages, line_start);
  Writer.BodyBytes += static_cast<std::int32_t>(line_start);
  return lines;
}

std::int32_t TakeLinesSse2(std::int32_t max_lines, std::int64_t max_bytes) {
  return TakeLines<CopyBlock>(max_lines, max_bytes);
}

#if ZT_SSE2
[[gnu::target("avx2"), gnu::flatten]] std::int32_t TakeLinesAvx2(std::int32_t max_lines, std::int64_t max_bytes) {
  return TakeLines<CopyBlockAvx2>(max_lines, max_bytes);
}
#endif
}  // namespace

namespace {
// A test seam, not run state: a run never changes it, so no run's reset
// touches it; the tests that narrow it put it back themselves.
BodyBlocks Blocks = BodyBlocks::Widest;
}  // namespace

std::int32_t TakePlainBodyLines(std::int32_t max_lines, std::int64_t max_bytes) {
#if ZT_SSE2
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2 && Blocks == BodyBlocks::Widest) return TakeLinesAvx2(max_lines, max_bytes);
#endif
  if (Blocks == BodyBlocks::None) return 0;
  return TakeLinesSse2(max_lines, max_bytes);
}

void UseBodyBlocksForTests(BodyBlocks blocks) { Blocks = blocks; }
