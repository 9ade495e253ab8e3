#include "os/charset_convert.h"

#include <iconv.h>

#include <cerrno>

bool ConvertToUtf8(std::string_view from, std::string_view text, std::string& out) {
  std::string name(from);
  iconv_t cd = ::iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::size_t kept = out.size();
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  bool ok = true;
  char chunk[1024];
  while (ok) {
    char* to = chunk;
    std::size_t to_left = sizeof chunk;
    std::size_t done = ::iconv(cd, in_left ? &in : nullptr, in_left ? &in_left : nullptr, &to, &to_left);
    out.append(chunk, static_cast<std::size_t>(to - chunk));
    if (done != static_cast<std::size_t>(-1)) {
      if (in_left == 0) break;
      continue;
    }
    if (errno != E2BIG) ok = false;
  }
  ::iconv_close(cd);
  if (!ok) out.resize(kept);
  return ok;
}
