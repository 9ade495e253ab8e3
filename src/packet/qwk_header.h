#pragma once
// The 128-byte header record of one QWK message: blanks, then each field at
// its offset. Text fields are left-aligned without terminator; numbers are
// little-endian.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/vector_loops.h"
#if ZT_SSE2
#include <emmintrin.h>
#endif

constexpr std::size_t QwkBlockBytes = 128;

struct QwkHeaderRecord {
  std::uint8_t Bytes[QwkBlockBytes];
};

// Offsets and widths of the fields.
constexpr std::size_t StatusOffset = 0;
constexpr std::size_t MsgNumberOffset = 1, MsgNumberWidth = 7;
constexpr std::size_t DateOffset = 8, DateWidth = 8;
constexpr std::size_t TimeOffset = 16, TimeWidth = 5;
constexpr std::size_t ToNameOffset = 21, ToNameWidth = 25;
constexpr std::size_t FromNameOffset = 46, FromNameWidth = 25;
constexpr std::size_t SubjectOffset = 71, SubjectWidth = 25;
constexpr std::size_t PasswordOffset = 96, PasswordWidth = 12;
constexpr std::size_t RefNumberOffset = 108, RefNumberWidth = 8;
constexpr std::size_t BlockCountOffset = 116, BlockCountWidth = 6;
constexpr std::size_t ActiveFlagOffset = 122;
constexpr std::size_t ConferenceOffset = 123;
constexpr std::size_t LogicalNumberOffset = 125;
constexpr std::size_t NetTagOffset = 127;

constexpr std::uint8_t QwkStatusRead = '-';
constexpr std::uint8_t QwkActive = 225;
constexpr std::uint8_t QwkLineEnd = 227;

void ClearQwkHeader(QwkHeaderRecord& header);  // 128 blanks
inline void PutQwkWord(QwkHeaderRecord& header, std::size_t offset, std::uint16_t value) {
  header.Bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
  header.Bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// How many bytes PutQwkPadded reads from its text for a field of the width.
constexpr std::size_t PaddedReadBytes(std::size_t width) { return width <= 8 ? 8 : 32; }

// The whole field: the text's first Width characters, then blanks; made
// with a few stores of known size, for a text whose storage holds
// PaddedReadBytes(Width) bytes from its start (those past its size are read
// and left out), as a BoundedText's does.
template <std::size_t Width>
inline void PutQwkPadded(QwkHeaderRecord& header, std::size_t offset, const char* text, std::size_t size) {
  static_assert(Width <= 32);
  const std::size_t n = size < Width ? size : Width;
  std::uint8_t* out = header.Bytes + offset;
  if constexpr (Width <= 8 && std::endian::native == std::endian::little) {
    std::uint64_t word;
    std::memcpy(&word, text, 8);
    const std::uint64_t keep = n >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
    word = (word & keep) | (0x2020202020202020u & ~keep);
    std::memcpy(out, &word, Width);
  } else if constexpr (Width > 8 && ZT_SSE2) {
#if ZT_SSE2
    // 32 bytes of all ones, then 32 of zeros: from 32 - n on, the first n
    // bytes of a mask are ones.
    static constexpr std::uint8_t Masks[64] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                               255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                               255, 255, 255, 255, 255, 255};
    const __m128i blanks = _mm_set1_epi8(' ');
    alignas(16) std::uint8_t field[32];
    for (int half = 0; half < 2; ++half) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16 * half));
      __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Masks + 32 - n + 16 * half));
      _mm_store_si128(reinterpret_cast<__m128i*>(field + 16 * half),
                      _mm_or_si128(_mm_and_si128(in, bytes), _mm_andnot_si128(in, blanks)));
    }
    std::memcpy(out, field, Width);
#endif
  } else {
    for (std::size_t i = 0; i < Width; ++i) out[i] = i < n ? static_cast<std::uint8_t>(text[i]) : ' ';
  }
}
std::uint16_t QwkWordAt(const std::uint8_t* bytes, std::size_t offset);
