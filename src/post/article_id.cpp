#include "post/article_id.h"

#include "base/text.h"

namespace {

bool NameIs(std::string_view line, std::string_view name) {
  return line.size() > name.size() && line[name.size()] == ':' && SameIgnoringCase(line.substr(0, name.size()), name);
}

}  // namespace

std::string MessageIdOf(std::string_view article) {
  const std::string_view name = "message-id";
  std::size_t at = 0;
  while (at < article.size()) {
    std::size_t end = article.find('\n', at);
    if (end == std::string_view::npos) end = article.size();
    std::string_view line = article.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) break;
    if (NameIs(line, name)) {
      std::string value(line.substr(name.size() + 1));
      // Continuation lines begin with a blank.
      for (std::size_t next = end + 1; next < article.size() && (article[next] == ' ' || article[next] == '\t');) {
        std::size_t stop = article.find('\n', next);
        if (stop == std::string_view::npos) stop = article.size();
        value += article.substr(next, stop - next);
        next = stop + 1;
      }
      std::size_t open = value.find('<'), close = value.find('>', open == std::string::npos ? 0 : open);
      if (open == std::string::npos || close == std::string::npos) return "";
      std::string id = value.substr(open, close - open + 1);
      return id.find_first_of(" \t\r") == std::string::npos ? id : "";
    }
    at = end + 1;
  }
  return "";
}
