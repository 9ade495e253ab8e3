#include "reply/header_text.h"

#include <nettle/base64.h>

#include <vector>

#include "base/cp437.h"
#include "base/text.h"

namespace {

constexpr std::size_t FoldWidth = 78;
// Bytes of UTF-8 in one encoded word: its base64 stays within 75 columns.
constexpr std::size_t EncodedWordBytes = 45;

bool IsAscii(std::string_view bytes) {
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 128) return false;
  return true;
}

std::string Base64(std::string_view bytes) {
  std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
  base64_encode_raw(out.data(), bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
  return out;
}

// Encoded words separated by blanks, each whole characters of UTF-8.
std::string EncodedWords(std::string_view utf8) {
  std::string out;
  std::size_t at = 0;
  while (at < utf8.size()) {
    // The cut moves back off continuation bytes: a two-byte character at offsets 44 and 45 pulls
    // end from 45 to 44 and opens the next word.
    std::size_t end = std::min(at + EncodedWordBytes, utf8.size());
    while (end < utf8.size() && end > at && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
    // Nothing but continuation bytes was met, so the piece is cut at full length; otherwise the
    // loop would not advance.
    if (end == at) end = std::min(at + EncodedWordBytes, utf8.size());
    if (!out.empty()) out += ' ';
    out += "=?UTF-8?B?" + Base64(utf8.substr(at, end - at)) + "?=";
    at = end;
  }
  return out;
}

bool IsAtext(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t extra;
    std::uint32_t cp;
    // C0 and C1 are refused as lead bytes: they could only spell characters below 0x80 in two
    // bytes.
    if (c >= 0xC2 && c <= 0xDF) extra = 1, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) extra = 2, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) extra = 3, cp = c & 0x07;
    else return false;
    if (i + extra >= bytes.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      unsigned char d = static_cast<unsigned char>(bytes[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = cp << 6 | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past 0x10FFFF are refused: E0 80 80 has the right bit
    // pattern but yields 0, below 0x800.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

TextCharset CharsetOf(std::string_view bytes) {
  if (IsAscii(bytes)) return TextCharset::Ascii;
  return IsValidUtf8(bytes) ? TextCharset::Utf8 : TextCharset::Cp437;
}

std::string AsUtf8(std::string_view bytes) {
  if (CharsetOf(bytes) != TextCharset::Cp437) return std::string(bytes);
  return Cp437ToUtf8(bytes);
}

std::string_view WithoutSplitCharacter(std::string_view field) {
  if (IsValidUtf8(field)) return field;
  // The start of the last character: at most three continuation bytes back.
  std::size_t start = field.size();
  for (int back = 0; back < 3 && start > 0 && (static_cast<unsigned char>(field[start - 1]) & 0xC0) == 0x80; ++back)
    --start;
  if (start == 0) return field;
  unsigned char lead = static_cast<unsigned char>(field[start - 1]);
  // For a field ending in E2 82, lead is E2, need is 3 and have is 2, so both bytes go.
  std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  std::size_t have = field.size() - (start - 1);
  if (need == 0 || have >= need) return field;
  std::string_view rest = field.substr(0, start - 1);
  // A field that is not UTF-8 even without its tail comes back whole, so that CharsetOf can still
  // take it for code page 437.
  return IsValidUtf8(rest) ? rest : field;
}

std::string HeaderSafe(std::string_view value) {
  std::string out(value);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
  return std::string(Trim(out));
}

std::string UnstructuredValue(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  return EncodedWords(utf8);
}

std::string MailboxValue(std::string_view name_utf8, std::string_view address) {
  std::string name = HeaderSafe(name_utf8);
  if (name.empty()) return std::string(address);
  // Encoded words go unquoted, because inside a quoted string they are not decoded.
  if (!IsAscii(name)) return EncodedWords(name) + " <" + std::string(address) + ">";
  // A dot is not in the set of IsAtext, so "A. B" gets quotes while "A B" does not.
  bool plain = true;
  for (char c : name)
    if (!IsAtext(c) && c != ' ') plain = false;
  if (plain) return name + " <" + std::string(address) + ">";
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\" <" + std::string(address) + ">";
}

std::string FoldedHeader(std::string_view name, std::string_view value) {
  std::string out(name);
  out += ':';
  if (out.size() + 1 + value.size() <= FoldWidth) return out + " " + std::string(value);
  std::size_t line_length = out.size();
  std::size_t at = 0;
  bool first = true;
  while (at < value.size()) {
    std::size_t end = value.find(' ', at);
    if (end == std::string_view::npos) end = value.size();
    std::string_view word = value.substr(at, end - at);
    at = end + 1;
    // Runs of blanks between words shrink to one here; a value short enough for one line keeps
    // them.
    if (word.empty() && !first) {
      continue;
    }
    // The first word stays on the name's line even when it is too long; a later word wider than
    // the limit gets a line of its own, uncut.
    if (!first && line_length + 1 + word.size() > FoldWidth) {
      out += "\n";
      line_length = 0;
    }
    out += ' ';
    out += word;
    line_length += 1 + word.size();
    first = false;
  }
  return out;
}
