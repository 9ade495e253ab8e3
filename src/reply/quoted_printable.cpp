#include "reply/quoted_printable.h"

namespace {

constexpr std::size_t EncodedLineWidth = 76;

bool Literal(unsigned char c) { return c >= 33 && c <= 126 && c != '='; }

void EncodeLine(std::string_view line, std::string& out) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::size_t width = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    bool last = i + 1 == line.size();
    // A blank at the end of a line would be taken for padding and dropped.
    bool plain = Literal(c) || ((c == ' ' || c == '\t') && !last);
    std::size_t size = plain ? 1 : 3;
    // Room for the "=" of a soft break, unless this is the line's end.
    if (width + size > EncodedLineWidth - (last ? 0 : 1)) {
      out += "=\n";
      width = 0;
    }
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '=';
      out += Hex[c >> 4];
      out += Hex[c & 15];
    }
    width += size;
  }
  out += '\n';
}

}  // namespace

std::string QuotedPrintable(std::string_view text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    EncodeLine(text.substr(at, end - at), out);
    at = end + 1;
  }
  return out;
}
