#pragma once
// Blocks of spool bytes tested at once for the bytes the line reader must
// look at: most bytes are none of them. CopyAndFind copies a block for the
// line rules and gives a bit per line feed, carriage return or 26 in it;
// FindLow64 gives a bit per byte of 26 or below in 64, for the lines read as
// views. The 16-byte kind is SSE2, which every x86-64 has; elsewhere a
// 1-byte kind keeps the same rules.
#include <cstddef>
#include <cstdint>

#include "base/vector_loops.h"

#if ZT_SSE2
#include <emmintrin.h>
#define ZT_LINE_BLOCKS_X86 1
#endif

struct ByteBlock {
  static constexpr std::size_t Bytes = 1;
  static unsigned CopyAndFind(const std::uint8_t* in, char* out) {
    *out = static_cast<char>(*in);
    return *in == '\n' || *in == '\r' || *in == 26;
  }
  // A bit for each byte of 26 or below of 64: the three bytes, and control
  // bytes that header lines hardly ever hold.
  static std::uint64_t FindLow64(const std::uint8_t* in) {
    std::uint64_t hits = 0;
    for (std::size_t i = 0; i < 64; ++i)
      if (in[i] <= 26) hits |= std::uint64_t{1} << i;
    return hits;
  }
};

#if ZT_LINE_BLOCKS_X86
struct Sse2Block {
  static constexpr std::size_t Bytes = 16;
  static unsigned CopyAndFind(const std::uint8_t* in, char* out) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
    __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))),
                               _mm_cmpeq_epi8(v, _mm_set1_epi8(26)));
    return static_cast<unsigned>(_mm_movemask_epi8(hit));
  }
  static std::uint64_t FindLow64(const std::uint8_t* in) {
    std::uint64_t hits = 0;
    for (std::size_t i = 0; i < 64; i += Bytes) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
      __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(26)), v);
      hits |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(low))} << i;
    }
    return hits;
  }
};
#endif
