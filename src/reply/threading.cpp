#include "reply/threading.h"

#include <vector>

#include "base/text.h"

namespace {
constexpr std::size_t MaxHeaderLine = 997;  // under the limit of 998

bool StartsWithRe(std::string_view s) {
  return SameIgnoringCase(s.substr(0, 4), "RE: ");
}
}  // namespace

// "Re: RE: Lunch" gives "Lunch". The result is a view into the caller's text and must not outlive
// it.
std::string_view WithoutRe(std::string_view subject) {
  subject = TrimLeft(subject);
  while (StartsWithRe(subject)) subject = TrimLeft(subject.substr(4));
  return subject;
}

std::string ReplySubject(std::string_view reply_subject, std::string_view original_subject) {
  std::string_view mine = TrimRight(reply_subject);
  std::string_view theirs = Trim(original_subject);
  std::string with_re = "Re: " + std::string(theirs);
  std::string_view bare = WithoutRe(theirs);
  // Some readers offer the original's subject with its "Re: " taken off.
  if (StartsWith(theirs, mine) || StartsWith(with_re, mine) || StartsWith(bare, mine)) return "Re: " + std::string(bare);
  return std::string(reply_subject);
}

bool SubjectsMatch(std::string_view reply_subject, std::string_view original_subject) {
  std::string_view mine = TrimRight(WithoutRe(reply_subject));
  return !mine.empty() && StartsWith(WithoutRe(original_subject), mine);
}

bool LooksLikeMessageId(std::string_view id) {
  if (id.size() < 5 || id.front() != '<' || id.back() != '>') return false;
  if (id.find('@') == std::string_view::npos) return false;
  for (char c : id)
    if (static_cast<unsigned char>(c) <= 32 || c == 127) return false;
  // One "<" and one ">" only, so two ids run together, "<a@b><c@d>", are refused.
  return id.find('<', 1) == std::string_view::npos && id.find('>') == id.size() - 1;
}

std::string ReferencesValue(std::string_view references, std::string_view message_id) {
  std::vector<std::string_view> ids;
  std::size_t at = 0;
  while (at < references.size()) {
    std::size_t start = references.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    std::size_t end = references.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = references.size();
    std::string_view id = references.substr(start, end - start);
    if (LooksLikeMessageId(id)) ids.push_back(id);
    at = end;
  }
  std::string_view own = Trim(message_id);
  if (LooksLikeMessageId(own)) ids.push_back(own);
  std::size_t length = std::string_view("References:").size();
  std::size_t first = ids.size();
  // Counts back from the newest id, one blank each, and stops at the first that does not fit, so
  // no gap appears. With ids of 300 characters the length goes 11, 312, 613, 914; a fourth would
  // make 1215, so three stay.
  while (first > 0 && length + 1 + ids[first - 1].size() <= MaxHeaderLine) {
    length += 1 + ids[first - 1].size();
    --first;
  }
  std::string value;
  for (std::size_t i = first; i < ids.size(); ++i) {
    if (!value.empty()) value += ' ';
    value += ids[i];
  }
  return value;
}
