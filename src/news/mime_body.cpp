#include "news/mime_body.h"

#include "base/text.h"
#include "news/charset_text.h"
#include "news/encoded_words.h"
#include "news/transfer_decoding.h"

namespace {
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The value of a parameter: quoted (with backslash escapes) or up to ";".
std::string ParameterValue(std::string_view& rest) {
  std::string value;
  if (!rest.empty() && rest[0] == '"') {
    std::size_t i = 1;
    for (; i < rest.size() && rest[i] != '"'; ++i) {
      if (rest[i] == '\\' && i + 1 < rest.size()) ++i;
      value += rest[i];
    }
    rest.remove_prefix(i < rest.size() ? i + 1 : i);
    return value;
  }
  std::size_t end = rest.find(';');
  value = Trim(rest.substr(0, end));
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
  return value;
}

struct Part {
  ContentType Type;
  std::string Encoding;
  std::string FileName;  // of Content-Disposition
  std::string_view Body;
};

constexpr int MaxDepth = 8;

std::string Decoded(std::string_view encoding, std::string_view body) {
  std::string e = Lower(Trim(encoding));
  if (e == "base64") return DecodeBase64(body);
  if (e == "quoted-printable") return DecodeQuotedPrintable(body);
  return std::string(body);
}

// A part's header lines (folded ones joined) and its body.
Part ReadPart(std::string_view text) {
  Part part;
  std::string type, disposition;
  std::string* last = nullptr;
  while (!text.empty()) {
    std::string_view line = TakeLine(text);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) break;
    if (IsBlankOrTab(line[0])) {
      if (last) *last += " " + std::string(Trim(line));
      continue;
    }
    std::size_t colon = line.find(':');
    std::string name = Lower(line.substr(0, colon));
    std::string value(colon == std::string_view::npos ? "" : Trim(line.substr(colon + 1)));
    last = nullptr;
    if (name == "content-type") last = &(type = value);
    else if (name == "content-transfer-encoding") last = &(part.Encoding = value);
    else if (name == "content-disposition") last = &(disposition = value);
  }
  part.Type = ParseContentType(type);
  if (!disposition.empty()) {
    std::string_view d = disposition;
    // Only the filename parameter; the rest of the line is in ContentType's form.
    ContentType named = ParseContentType("x/x" + std::string(d.substr(d.find(';') == std::string_view::npos ? d.size() : d.find(';'))));
    part.FileName = named.Name;
  }
  part.Body = text;
  return part;
}

void NamePart(const Part& part, std::string& out) {
  std::string name = part.FileName.empty() ? part.Type.Name : part.FileName;
  out += "[Attachment: " + (part.Type.Type.empty() ? std::string("text/plain") : part.Type.Type);
  if (!name.empty()) out += " \"" + Latin1FromUtf8(DecodeEncodedWords(name)) + "\"";
  out += ", " + Counted(Decoded(part.Encoding, part.Body).size(), "byte", "bytes") + "]\n";
}

void ShowText(const Part& part, std::string& out) {
  std::size_t start = out.size();
  AppendAsLatin1(part.Type.Charset, Decoded(part.Encoding, part.Body), out);
  if (out.size() > start && out.back() != '\n') out += '\n';
  // Carriage returns before a line end are no text.
  std::size_t keep = start;
  for (std::size_t i = start; i < out.size(); ++i) {
    if (out[i] == '\n')
      while (keep > start && out[keep - 1] == '\r') --keep;
    out[keep++] = out[i];
  }
  out.resize(keep);
}

// The parts of a multipart body between its "--boundary" lines.
void Walk(const Part& part, bool& shown, std::string& text, std::string& named, int depth) {
  const std::string& type = part.Type.Type;
  bool multipart = StartsWith(type, "multipart/") && !part.Type.Boundary.empty() && depth < MaxDepth;
  if (!multipart) {
    // A multipart body that cannot be cut into parts is shown as text.
    bool text_like = type.empty() || type == "text/plain" || StartsWith(type, "multipart/");
    if (!shown && text_like) {
      ShowText(part, text);
      shown = true;
    } else {
      NamePart(part, named);
    }
    return;
  }
  const std::string dashes = "--" + part.Type.Boundary;
  std::string_view body = part.Body;
  std::size_t part_start = std::string_view::npos;
  while (!body.empty()) {
    std::size_t line_start = static_cast<std::size_t>(body.data() - part.Body.data());
    std::string_view line = TrimRight(TakeLine(body));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!StartsWith(line, dashes)) continue;
    std::string_view after = line.substr(dashes.size());
    if (!after.empty() && after != "--") continue;
    if (part_start != std::string_view::npos) {
      // The line end before the boundary line belongs to it.
      std::size_t end = line_start > part_start ? line_start - 1 : part_start;
      Part inner = ReadPart(part.Body.substr(part_start, end - part_start));
      if (inner.Type.Type.empty() && type == "multipart/digest") inner.Type.Type = "message/rfc822";
      Walk(inner, shown, text, named, depth + 1);
    }
    if (after == "--") return;
    part_start = static_cast<std::size_t>(body.data() - part.Body.data());
  }
  // The last part of a body cut short runs to its end.
  if (part_start != std::string_view::npos && part_start < part.Body.size())
    Walk(ReadPart(part.Body.substr(part_start)), shown, text, named, depth + 1);
}
}  // namespace

ContentType ParseContentType(std::string_view value) {
  ContentType type;
  std::size_t semicolon = value.find(';');
  type.Type = Lower(Trim(value.substr(0, semicolon)));
  std::string_view rest = semicolon == std::string_view::npos ? std::string_view() : value.substr(semicolon + 1);
  while (!rest.empty()) {
    rest = TrimLeft(rest);
    std::size_t equals = rest.find('=');
    std::size_t semi = rest.find(';');
    if (equals == std::string_view::npos || (semi != std::string_view::npos && semi < equals)) {
      rest.remove_prefix(semi == std::string_view::npos ? rest.size() : semi + 1);
      continue;
    }
    std::string name = Lower(Trim(rest.substr(0, equals)));
    rest.remove_prefix(equals + 1);
    rest = TrimLeft(rest);
    std::string v = ParameterValue(rest);
    if (name == "charset") type.Charset = v;
    else if (name == "boundary") type.Boundary = v;
    else if (name == "name" || name == "filename") type.Name = v;
    std::size_t next = rest.find(';');
    rest.remove_prefix(next == std::string_view::npos ? rest.size() : next + 1);
  }
  return type;
}

std::string DisplayBody(std::string_view content_type, std::string_view encoding, std::string_view body) {
  Part whole;
  whole.Type = ParseContentType(content_type);
  whole.Encoding = encoding;
  whole.Body = body;
  std::string text, named;
  bool shown = false;
  Walk(whole, shown, text, named, 0);
  if (!named.empty() && shown && !text.empty()) text += '\n';
  return text + named;
}
