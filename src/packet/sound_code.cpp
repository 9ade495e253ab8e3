#include "packet/sound_code.h"

#include "base/text.h"

namespace {
constexpr std::size_t CodeLength = 5;
constexpr std::size_t NameLimit = 255;

// The digit of a consonant, '0' for the letters that separate equal digits,
// and 0 for every character that is skipped.
char DigitOf(char c) {
  switch (c) {
    case 'A': case 'E': case 'I': case 'O': case 'U': case 'H': case 'W': case 'Y':
      return '0';
    case 'B': case 'F': case 'P': case 'V':
      return '1';
    case 'C': case 'G': case 'J': case 'K': case 'Q': case 'S': case 'X': case 'Z':
      return '2';
    case 'D': case 'T':
      return '3';
    case 'L':
      return '4';
    case 'M': case 'N':
      return '5';
    case 'R':
      return '6';
    default:
      return 0;
  }
}
}  // namespace

std::string SoundCode(std::string_view name) {
  if (name.size() > NameLimit) name = name.substr(0, NameLimit);
  std::string code;
  code.reserve(CodeLength);
  if (!name.empty()) code += UpperChar(name[0]);
  // The lead character never counts as an emitted digit.
  char last = 0;
  for (std::size_t i = 1; i < name.size() && code.size() < CodeLength; ++i) {
    char digit = DigitOf(UpperChar(name[i]));
    if (digit == 0) continue;
    if (digit == '0') {
      last = '0';
    } else if (digit != last) {
      code += digit;
      last = digit;
    }
  }
  code.append(CodeLength - code.size(), '0');
  return code;
}
