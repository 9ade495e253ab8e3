#include "news/encoded_words.h"

#include "base/text.h"
#include "news/charset_text.h"
#include "news/transfer_decoding.h"

namespace {
struct EncodedWord {
  std::size_t Length = 0;  // 0: no encoded word at this place
  std::string Utf8;
};

// The encoded word that begins at text[at] ("=?"), decoded.
EncodedWord ReadEncodedWord(std::string_view text, std::size_t at) {
  EncodedWord word;
  std::size_t q1 = text.find('?', at + 2);
  if (q1 == std::string_view::npos || q1 + 3 > text.size() || text[q1 + 2] != '?') return word;
  std::size_t end = text.find("?=", q1 + 3);
  if (end == std::string_view::npos) return word;
  std::string_view charset = text.substr(at + 2, q1 - at - 2);
  // A language after "*" (RFC 2231) says nothing of the bytes.
  charset = charset.substr(0, charset.find('*'));
  char encoding = UpperChar(text[q1 + 1]);
  std::string_view payload = text.substr(q1 + 3, end - q1 - 3);
  if (payload.find(' ') != std::string_view::npos) return word;
  std::string bytes;
  if (encoding == 'B') bytes = DecodeBase64(payload);
  else if (encoding == 'Q') bytes = DecodeQuotedPrintable(payload, true);
  else return word;
  if (!AppendAsUtf8(charset, bytes, word.Utf8)) return word;
  word.Length = end + 2 - at;
  return word;
}

void AppendRaw(std::string_view raw, std::string& out) {
  if (raw.empty()) return;
  if (!AppendAsUtf8("", raw, out)) AppendAsUtf8("ISO-8859-1", raw, out);
}
}  // namespace

std::string DecodeEncodedWords(std::string_view text) {
  std::string out;
  std::size_t plain_from = 0;  // the start of the text not yet taken
  bool after_word = false;     // what lies between plain_from and here follows an encoded word
  std::size_t i = 0;
  while ((i = text.find("=?", i)) != std::string_view::npos) {
    EncodedWord word = ReadEncodedWord(text, i);
    if (word.Length == 0) {
      i += 2;
      continue;
    }
    std::string_view between = text.substr(plain_from, i - plain_from);
    if (!(after_word && Trim(between).empty())) AppendRaw(between, out);
    out += word.Utf8;
    i += word.Length;
    plain_from = i;
    after_word = true;
  }
  AppendRaw(text.substr(plain_from), out);
  return out;
}
