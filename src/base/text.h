#pragma once
// Text helpers shared by every subsystem. Only blank (32) and tab (9) count
// as white space; only a to z change case.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// A blank or a tab: one test for nearly every other byte.
inline bool IsBlankOrTab(char c) { return static_cast<unsigned char>(c) <= ' ' && (c == ' ' || c == '\t'); }
// Inline: every header value and name is trimmed, several times a message.
inline std::string_view TrimLeft(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlankOrTab(text[i])) ++i;
  return text.substr(i);
}
inline std::string_view TrimRight(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && IsBlankOrTab(text[n - 1])) --n;
  return text.substr(0, n);
}
inline std::string_view Trim(std::string_view text) { return TrimRight(TrimLeft(text)); }
std::string UpperCase(std::string_view text);
// Whether the texts are the same but for the case of a to z.
bool SameIgnoringCase(std::string_view a, std::string_view b);
inline char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
// The text without its trailing characters of code 32 or below (blanks and
// control characters alike), as DOS file names are given.
std::string_view WithoutTrailingControls(std::string_view text);
// True when the text holds a blank, a control byte or DEL: no part of a
// host name, a user name or a value that must stay one line of a file.
bool HasBlankOrControl(std::string_view text);
bool Contains(std::string_view text, std::string_view part);
inline bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
// A literal prefix, compared in place: every header line is tested so.
template <std::size_t K>
inline bool StartsWith(std::string_view text, const char (&prefix)[K]) {
  return text.size() >= K - 1 && std::memcmp(text.data(), prefix, K - 1) == 0;
}

// "1 reply", "2 replies": the count and the word for it.
// The text up to the next line feed (without it), taken off the front of text.
inline std::string_view TakeLine(std::string_view& text) {
  std::size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return line;
}
std::string Counted(std::uint64_t n, std::string_view one, std::string_view many);

// n blanks; above 255 gives 255, below 1 the empty text.
std::string Blanks(long n);
// The text without trailing blanks and tabs, centred in width.
std::string Centre(std::string_view text, long width);
