#include "post/article_id.h"

#include <nettle/base16.h>
#include <nettle/sha2.h>

#include <cstdint>

#include "base/header_fields.h"

namespace {

// The value of the header's first field of that name, continuation lines
// joined; found says whether there is one.
std::string FieldValue(std::string_view article, std::string_view name, bool& found) {
  HeaderField field;
  while (TakeHeaderField(article, field))
    if (FieldIs(field, name)) {
      found = true;
      return UnfoldedValue(field);
    }
  found = false;
  return "";
}

// The domain of the From address, only of the bytes a Message-ID's right
// side may hold.
std::string FromDomain(std::string_view article) {
  bool found = false;
  std::string from = FieldValue(article, "from", found);
  std::size_t at = from.rfind('@');
  std::string domain;
  if (at != std::string::npos)
    for (char c : std::string_view(from).substr(at + 1)) {
      bool fits = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
      if (!fits) break;
      domain += c;
    }
  while (!domain.empty() && domain.back() == '.') domain.pop_back();
  while (!domain.empty() && domain.front() == '.') domain.erase(0, 1);
  // The ID stays well within the 250 bytes a server takes.
  return domain.empty() || domain.size() > 160 ? "localhost" : domain;
}

}  // namespace

std::string MessageIdOf(std::string_view article) {
  bool found = false;
  std::string value = FieldValue(article, "message-id", found);
  std::size_t open = value.find('<'), close = value.find('>', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || close == std::string::npos) return "";
  std::string id = value.substr(open, close - open + 1);
  return id.find_first_of(" \t\r") == std::string::npos ? id : "";
}

bool HasMessageIdField(std::string_view article) {
  bool found = false;
  FieldValue(article, "message-id", found);
  return found;
}

std::string MadeMessageId(std::string_view article) {
  sha256_ctx state;
  sha256_init(&state);
  sha256_update(&state, article.size(), reinterpret_cast<const std::uint8_t*>(article.data()));
  std::uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&state, sizeof digest, digest);
  std::string hex(BASE16_ENCODE_LENGTH(sizeof digest), '\0');
  base16_encode_update(hex.data(), sizeof digest, digest);
  return "<" + hex + "@" + FromDomain(article) + ">";
}
