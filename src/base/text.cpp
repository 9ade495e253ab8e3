/*
 * Trims, converts and pads byte text, returning views into the input where nothing has to be
 * built.
 */
#include "base/text.h"


std::string_view WithoutTrailingControls(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && static_cast<unsigned char>(text[n - 1]) <= 32) --n;
  return text.substr(0, n);
}


std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperChar(c);
  return out;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}


std::string Blanks(long n) {
  if (n < 1) return {};
  if (n > 255) n = 255;
  return std::string(static_cast<std::size_t>(n), ' ');
}

std::string Centre(std::string_view text, long width) {
  std::string_view kept = TrimRight(text);
  long length = static_cast<long>(kept.size());
  // An odd blank goes to the right: "abc" in width 10 gets 3 before and 4 after. Text wider than
  // width gives negative counts, hence no blanks, and stays uncut.
  long before = (width - length) / 2;
  long after = width - length - before;
  std::string out = Blanks(before);
  out += kept;
  out += Blanks(after);
  return out;
}
