#include "base/cp437.h"

#include <iconv.h>

#include <array>

namespace {

// The control codes have no glyph in the converter; these are the ones the
// PC's character generator shows.
constexpr char32_t ControlGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

std::string Utf8(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

std::array<std::string, 256> BuildTable() {
  std::array<std::string, 256> table;
  for (int b = 0; b < 32; ++b) table[b] = Utf8(ControlGlyphs[b]);
  for (int b = 32; b < 127; ++b) table[b] = std::string(1, static_cast<char>(b));
  table[127] = Utf8(0x2302);
  iconv_t cd = ::iconv_open("UTF-8", "CP437");
  for (int b = 128; b < 256; ++b) {
    char in = static_cast<char>(b);
    char out[8];
    char* inp = &in;
    char* outp = out;
    std::size_t inleft = 1, outleft = sizeof out;
    if (cd != reinterpret_cast<iconv_t>(-1) && ::iconv(cd, &inp, &inleft, &outp, &outleft) != static_cast<std::size_t>(-1)) {
      table[b].assign(out, static_cast<std::size_t>(outp - out));
    } else {
      table[b].assign(1, '?');  // not = "?": g++ 12 -O3 warns falsely (-Wrestrict)
    }
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) ::iconv_close(cd);
  return table;
}

}  // namespace

std::string_view Cp437Glyph(std::uint8_t byte) {
  static const std::array<std::string, 256> table = BuildTable();
  return table[byte];
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string utf8;
  utf8.reserve(text.size() * 3);
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 128) utf8 += c;
    else utf8 += Cp437Glyph(static_cast<std::uint8_t>(c));
  }
  return utf8;
}
