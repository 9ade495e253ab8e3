#pragma once
// Text of code page 437 (the character set of DOS readers) as UTF-8, by the
// C library's iconv.
#include <string>
#include <string_view>

// False when iconv cannot convert (no such converter on the system).
bool DosCp437ToUtf8(std::string_view text, std::string& utf8);
