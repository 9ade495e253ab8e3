#include "post/outgoing_article.h"

#include "os/whole_file.h"
#include "post/article_id.h"

namespace {

// RFC 3977 3.6: a message-id is at most 250 octets.
constexpr std::size_t MaxMessageIdBytes = 250;

// Line ends as NNTP wants them made from LF alone.
std::string WithLfLineEnds(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  if (!out.empty() && out.back() != '\n') out += '\n';
  return out;
}

// "" or what is wrong with the bytes, naming the line.
std::string ForbiddenByte(const std::string& text) {
  std::size_t line = 1;
  for (char c : text) {
    if (c == '\n') ++line;
    else if (c == '\0') return "it holds a NUL byte (line " + std::to_string(line) + "), which an article may not";
    else if (c == '\r')
      return "it holds a CR that ends no line (line " + std::to_string(line) + "), which an article may not";
  }
  return "";
}

std::string UnaskableId(const std::string& id) {
  if (id.size() > MaxMessageIdBytes)
    return "its Message-ID is longer than " + std::to_string(MaxMessageIdBytes) + " bytes, which servers refuse";
  for (char c : id)
    if (static_cast<unsigned char>(c) < 33 || static_cast<unsigned char>(c) > 126)
      return "its Message-ID holds bytes other than printable ASCII";
  return "";
}

}  // namespace

OutgoingArticle ReadOutgoingArticle(const std::string& path) {
  OutgoingArticle a;
  std::string bytes;
  WholeRead read = ReadWholeFile(path, bytes, {Links::Refuse, MaxArticleBytes});
  a.Refusal = OsErrorReason(read.Error);
  if (!a.Refusal.empty()) return a;
  if (read.TooLarge) {
    a.Read = true;
    a.Refusal = "it is larger than " + std::to_string(MaxArticleBytes) + " bytes (1 MiB), more than news servers take";
    return a;
  }
  return OutgoingArticleOf(bytes);
}

OutgoingArticle OutgoingArticleOf(const std::string& bytes) {
  OutgoingArticle a;
  a.Read = true;
  a.Text = WithLfLineEnds(bytes);
  if (a.Refusal = ForbiddenByte(a.Text); !a.Refusal.empty()) return a;
  a.Id = MessageIdOf(a.Text);
  if (a.Id.empty() && HasMessageIdField(a.Text)) {
    a.Refusal = "its Message-ID field does not hold an ID in <...>";
    return a;
  }
  if (a.Id.empty()) {
    a.Id = MadeMessageId(a.Text);
    a.IdMade = true;
    a.Text.insert(0, "Message-ID: " + a.Id + "\n");
  }
  a.Refusal = UnaskableId(a.Id);
  return a;
}
