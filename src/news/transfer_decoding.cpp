#include "news/transfer_decoding.h"

#include <nettle/base64.h>

#include <cstdint>

namespace {
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsBase64Letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}
}  // namespace

std::string DecodeBase64(std::string_view text) {
  // nettle stops at any byte outside the alphabet: line ends and stray
  // characters are taken out first, and the text cut at its padding.
  std::string letters;
  letters.reserve(text.size());
  for (char c : text) {
    if (c == '=') break;
    if (IsBase64Letter(c)) letters += c;
  }
  // A lone last letter holds no whole byte.
  if (letters.size() % 4 == 1) letters.pop_back();
  std::string out(BASE64_DECODE_LENGTH(letters.size()) + 1, '\0');
  base64_decode_ctx ctx;
  base64_decode_init(&ctx);
  std::size_t length = out.size();
  if (!base64_decode_update(&ctx, &length, reinterpret_cast<std::uint8_t*>(out.data()), letters.size(),
                            letters.data()))
    return {};
  out.resize(length);
  return out;
}

std::string DecodeQuotedPrintable(std::string_view text, bool header_form) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (header_form && c == '_') {
      out += ' ';
      continue;
    }
    if (c != '=') {
      out += c;
      continue;
    }
    // A soft line break: "=" and blanks up to the line's end.
    std::size_t j = i + 1;
    while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
    if (j < text.size() && text[j] == '\n') {
      i = j;
      continue;
    }
    if (j == text.size() && !header_form) {
      i = j;
      continue;
    }
    int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
    int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
    if (high < 0 || low < 0) {
      out += c;
      continue;
    }
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}
