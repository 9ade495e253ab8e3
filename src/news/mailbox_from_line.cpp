#include "news/mailbox_from_line.h"

namespace {
struct Cursor {
  std::string_view Rest;

  bool Blanks() {
    std::size_t n = Rest.find_first_not_of(' ');
    if (n == 0 || n == std::string_view::npos) return false;
    Rest.remove_prefix(n);
    return true;
  }
  std::string_view Word() {
    std::size_t n = Rest.find(' ');
    std::string_view word = Rest.substr(0, n);
    Rest.remove_prefix(word.size());
    return word;
  }
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view s, std::size_t min, std::size_t max) {
  if (s.size() < min || s.size() > max) return false;
  for (char c : s)
    if (!IsDigit(c)) return false;
  return true;
}

bool OneOf(std::string_view word, std::string_view names) {
  if (word.size() != 3) return false;
  for (std::size_t at = 0; at + 3 <= names.size(); at += 3)
    if (names.substr(at, 3) == word) return true;
  return false;
}

// 1 or 2 digits of hours, then ":mm" and an optional ":ss".
bool IsTime(std::string_view s) {
  std::size_t colon = s.find(':');
  if (colon == std::string_view::npos || !AllDigits(s.substr(0, colon), 1, 2)) return false;
  s.remove_prefix(colon + 1);
  if (!AllDigits(s.substr(0, 2), 2, 2)) return false;
  s.remove_prefix(2);
  return s.empty() || (s.size() == 3 && s[0] == ':' && AllDigits(s.substr(1), 2, 2));
}

bool IsZone(std::string_view s) {
  if (s.size() == 5 && (s[0] == '+' || s[0] == '-')) return AllDigits(s.substr(1), 4, 4);
  if (s.empty() || s.size() > 5) return false;
  for (char c : s)
    if (c < 'A' || c > 'Z') return false;
  return true;
}
}  // namespace

bool IsMailboxFromLine(std::string_view line) {
  if (line.substr(0, 5) != "From ") return false;
  Cursor c{line.substr(5)};
  if (c.Word().empty() || !c.Blanks()) return false;  // the sender
  if (!OneOf(c.Word(), "MonTueWedThuFriSatSun") || !c.Blanks()) return false;
  if (!OneOf(c.Word(), "JanFebMarAprMayJunJulAugSepOctNovDec") || !c.Blanks()) return false;
  if (!AllDigits(c.Word(), 1, 2) || !c.Blanks()) return false;
  if (!IsTime(c.Word()) || !c.Blanks()) return false;
  std::string_view word = c.Word();
  if (!AllDigits(word, 4, 4)) {
    if (!IsZone(word) || !c.Blanks()) return false;
    word = c.Word();
    if (!AllDigits(word, 4, 4)) return false;
  }
  return c.Rest.empty() || c.Rest[0] == ' ';
}
