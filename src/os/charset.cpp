#include "os/charset.h"

#include <cerrno>
#include <iconv.h>

bool DosCp437ToUtf8(std::string_view text, std::string& utf8) {
  iconv_t cd = iconv_open("UTF-8", "CP437");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  utf8.assign(text.size() * 3 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* out = utf8.data();
  std::size_t out_left = utf8.size();
  bool ok = true;
  while (in_left > 0) {
    if (iconv(cd, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1)) {
      // Every byte of code page 437 has a character; stop on anything else.
      if (errno != EILSEQ && errno != EINVAL) ok = false;
      if (errno == E2BIG || !ok) break;
      ++in;
      --in_left;
    }
  }
  utf8.resize(utf8.size() - out_left);
  iconv_close(cd);
  return ok;
}
