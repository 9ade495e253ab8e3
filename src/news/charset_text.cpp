#include "news/charset_text.h"

#include <cstdint>

#include "base/text.h"
#include "os/charset_convert.h"

namespace {
// Latin Extended-A (U+0100 to U+017F) by its base letters.
constexpr std::string_view LatinExtendedA =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";

struct StandIn {
  char32_t Code;
  std::string_view Text;
};
constexpr StandIn StandIns[] = {
    {0x0152, "OE"},  {0x0153, "oe"},  {0x0192, "f"},   {0x02C6, "^"},   {0x02DC, "~"},   {0x2010, "-"},
    {0x2011, "-"},   {0x2012, "-"},   {0x2013, "-"},   {0x2014, "--"},  {0x2015, "--"},  {0x2018, "'"},
    {0x2019, "'"},   {0x201A, "'"},   {0x201B, "'"},   {0x201C, "\""},  {0x201D, "\""},  {0x201E, "\""},
    {0x201F, "\""},  {0x2020, "+"},   {0x2021, "++"},  {0x2022, "*"},   {0x2026, "..."}, {0x2030, "o/oo"},
    {0x2032, "'"},   {0x2033, "\""},  {0x2039, "<"},   {0x203A, ">"},   {0x20AC, "EUR"}, {0x2122, "(TM)"},
    {0x2190, "<-"},  {0x2192, "->"},  {0x2212, "-"},   {0x2264, "<="},  {0x2265, ">="},  {0x2260, "!="},
    {0x00A0, " "},   {0x2002, " "},   {0x2003, " "},   {0x2009, " "},   {0x200B, ""},    {0xFEFF, ""},
};

void PutCode(char32_t code, std::string& out) {
  if (code == 0x00A0) {
    out += ' ';  // a no-break space shows as a blank in every font
    return;
  }
  if (code < 0x100) {
    out += static_cast<char>(code);
    return;
  }
  for (const StandIn& s : StandIns)
    if (s.Code == code) {
      out += s.Text;
      return;
    }
  if (code < 0x180) {
    out += LatinExtendedA[code - 0x100];
    return;
  }
  static const char hex[] = "0123456789ABCDEF";
  char text[12] = "[U+";
  std::size_t n = 3;
  int digits = code > 0xFFFF ? 6 : 4;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) text[n++] = hex[(code >> shift) & 0xF];
  text[n++] = ']';
  out.append(text, n);
}

// The length of the UTF-8 sequence at text[i] and its code, 0 when the
// bytes there are no well-formed sequence.
std::size_t Utf8At(std::string_view text, std::size_t i, char32_t& code) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char c = byte(i);
  std::size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
  if (n == 0 || i + n > text.size()) return 0;
  code = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  bool shortest = n == 2 || (n == 3 && code >= 0x800) || (n == 4 && code >= 0x10000 && code <= 0x10FFFF);
  if (!shortest || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

bool Plain7Bit(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) > 127) return false;
  return true;
}

bool IsAscii(std::string_view charset) {
  return SameIgnoringCase(charset, "us-ascii") || SameIgnoringCase(charset, "ascii");
}

// A name iconv may be given: letters, digits and "-_.:" only (no "//"
// suffix of its own).
bool UsableName(std::string_view charset) {
  if (charset.empty() || charset.size() > 40) return false;
  for (char c : charset) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
              c == '.' || c == ':';
    if (!ok) return false;
  }
  return true;
}
}  // namespace

bool IsUtf8Beyond7Bit(std::string_view text) {
  bool beyond = false;
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t code;
    std::size_t n = Utf8At(text, i, code);
    if (n == 0) return false;
    beyond = true;
    i += n;
  }
  return beyond;
}

std::string Latin1FromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    char32_t code;
    std::size_t n = Utf8At(utf8, i, code);
    if (n == 0) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    PutCode(code, out);
    i += n;
  }
  return out;
}

bool AppendAsUtf8(std::string_view charset, std::string_view text, std::string& out) {
  if (Plain7Bit(text)) {
    out += text;
    return true;
  }
  if (charset.empty() || IsAscii(charset)) {
    if (!IsUtf8Beyond7Bit(text)) return false;
    out += text;
    return true;
  }
  if (SameIgnoringCase(charset, "utf-8") || SameIgnoringCase(charset, "utf8")) {
    if (!IsUtf8Beyond7Bit(text)) return false;
    out += text;
    return true;
  }
  if (!UsableName(charset)) return false;
  // Text labelled Latin-1 is often Windows-1252 (its curly quotes and dashes
  // in the C1 controls' places), which is Latin-1 for every other byte.
  if (SameIgnoringCase(charset, "iso-8859-1") || SameIgnoringCase(charset, "latin1")) {
    if (ConvertToUtf8("WINDOWS-1252", text, out)) return true;
  }
  return ConvertToUtf8(charset, text, out);
}

void AppendAsLatin1(std::string_view charset, std::string_view text, std::string& out) {
  if (Plain7Bit(text)) {
    out += text;
    return;
  }
  std::string utf8;
  if (AppendAsUtf8(charset, text, utf8)) out += Latin1FromUtf8(utf8);
  else out += text;
}
