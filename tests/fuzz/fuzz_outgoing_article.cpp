// The poster's checks of an article file and the masking of a secret in a
// server's text, on arbitrary bytes. The first byte gives the secret's
// length, the bytes after it the secret, the rest the text. An article let
// through holds no NUL and no CR, ends its lines with LF and carries the
// Message-ID it is known by, one a server can be asked for; the masked text
// equals the masking done the plain way and never holds the secret.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "nntp/nntp_secret.h"
#include "post/article_id.h"
#include "post/outgoing_article.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

std::string PlainMasked(const std::string& text, const std::string& secret) {
  if (secret.empty()) return text;
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, from)) {
    out += text.substr(from, at - from) + "***";
    from = at + secret.size();
  }
  return out + text.substr(from);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t length = data[0] % 24;
  if (length + 1 > size) return 0;
  std::string secret(reinterpret_cast<const char*>(data + 1), length);
  for (char& c : secret)
    if (c == '*') c = '+';  // a secret of stars would be found in the stars that mask it
  std::string text(reinterpret_cast<const char*>(data + 1 + length), size - 1 - length);

  std::string masked = NntpMasked(text, NntpMarkOf(secret));
  Check(masked == PlainMasked(text, secret));
  Check(secret.empty() || masked.find(secret) == std::string::npos);

  OutgoingArticle a = OutgoingArticleOf(text);
  Check(a.Read);
  if (a.Refusal.empty()) {
    Check(a.Text.find('\0') == std::string::npos && a.Text.find('\r') == std::string::npos);
    Check(a.Text.empty() || a.Text.back() == '\n');
    Check(!a.Id.empty() && a.Id.size() <= 250 && a.Id.front() == '<' && a.Id.back() == '>');
    for (char c : a.Id) Check(static_cast<unsigned char>(c) > 32 && static_cast<unsigned char>(c) < 127);
    Check(MessageIdOf(a.Text) == a.Id);
    // The same bytes, the same article: a retry is known by its ID.
    Check(OutgoingArticleOf(text).Id == a.Id);
  }
  return 0;
}
