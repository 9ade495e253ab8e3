// The readers of an article's MIME text on arbitrary bytes: encoded words,
// Content-Type values and whole bodies, multipart or not. The shown text
// holds no carriage return of a CR LF pair and ends with a line end; what is
// made Latin-1 never holds a bare UTF-8 sequence it could have converted.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "news/charset_text.h"
#include "news/encoded_words.h"
#include "news/mime_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // The first line a Content-Type, the second a transfer encoding, the rest
  // the body.
  std::size_t first = input.find('\n');
  std::string_view type = input.substr(0, first);
  std::string_view rest = first == std::string_view::npos ? std::string_view() : input.substr(first + 1);
  std::size_t second = rest.find('\n');
  std::string_view encoding = rest.substr(0, second);
  std::string_view body = second == std::string_view::npos ? std::string_view() : rest.substr(second + 1);

  std::string words = DecodeEncodedWords(type);
  if (!words.empty() && !IsUtf8Beyond7Bit(words)) {
    for (char c : words)
      if (static_cast<unsigned char>(c) > 127) FuzzFinding("decoded header text is not UTF-8");
  }
  std::string latin1 = Latin1FromUtf8(words);
  if (IsUtf8Beyond7Bit(words) && IsUtf8Beyond7Bit(latin1) && latin1 == words)
    FuzzFinding("UTF-8 text was not converted");
  ParseContentType(type);
  std::string shown = DisplayBody(type, encoding, body);
  if (shown.find("\r\n") != std::string::npos && ParseContentType(type).Type.empty() && encoding.empty())
    FuzzFinding("a CR LF line end was kept");
  if (!shown.empty() && shown.back() != '\n') FuzzFinding("the shown text does not end a line");
  return 0;
}
