#pragma once
// The text a reader is shown of a MIME article body: the first text/plain
// part, its transfer encoding undone and its charset made Latin-1 (see
// charset_text.h); every other part named on one line of its own.
#include <string>
#include <string_view>

struct ContentType {
  std::string Type;  // "text/plain", lower case; empty when none was given
  std::string Charset, Boundary, Name;
};
// A Content-Type value: its type and the parameters charset, boundary and
// name (quoted or not, in any letter case).
ContentType ParseContentType(std::string_view value);

// body: the article's body lines, each ended by "\n". content_type and
// encoding: the values of its Content-Type and Content-Transfer-Encoding
// (empty when missing). The text, lines ended by "\n".
std::string DisplayBody(std::string_view content_type, std::string_view encoding, std::string_view body);
