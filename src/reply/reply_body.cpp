#include "reply/reply_body.h"

#include "base/text.h"
#include "packet/qwk_header.h"

namespace {

std::vector<std::string> BodyLines(std::string_view body) {
  std::size_t end = body.size();
  while (end > 0 && (body[end - 1] == ' ' || body[end - 1] == '\0')) --end;
  body = body.substr(0, end);
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (char byte : body) {
    unsigned char c = static_cast<unsigned char>(byte);
    if (c == QwkLineEnd || c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      open = false;
    } else if (c == '\r' || c == '\0') {
      // a CR before LF belongs to the line end; alone, like a NUL, it has
      // no place in a text file
    } else {
      line += static_cast<char>(c);
      open = true;
    }
  }
  if (open) lines.push_back(std::move(line));
  while (!lines.empty() && Trim(lines.back()).empty()) lines.pop_back();
  return lines;
}

// The value of a line that begins with keyword (letter case of a to z
// ignored), or false.
bool LeadingField(std::string_view line, std::string_view keyword, std::string& value) {
  if (!SameIgnoringCase(line.substr(0, keyword.size()), keyword)) return false;
  value = std::string(Trim(line.substr(keyword.size())));
  return true;
}

}  // namespace

ReplyText SplitReplyBody(std::string_view body) {
  ReplyText text;
  std::vector<std::string> lines = BodyLines(body);
  std::size_t first = 0;
  for (; first < lines.size(); ++first) {
    const std::string& line = lines[first];
    if (!LeadingField(line, "To: ", text.ToLine) && !LeadingField(line, "From: ", text.FromLine) &&
        !LeadingField(line, "Subject: ", text.SubjectLine))
      break;
  }
  // An empty line that separates such fields from the text goes with them.
  if (first > 0 && first < lines.size() && lines[first].empty()) ++first;
  text.Lines.assign(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end());
  return text;
}
