#pragma once
// Conversion of text between character sets with the C library's iconv.
#include <string>
#include <string_view>

// The bytes of text in charset `from` as UTF-8, appended to out. False, and
// out unchanged, when iconv knows no such charset or the text does not read
// in it (a byte that is no character of it).
bool ConvertToUtf8(std::string_view from, std::string_view text, std::string& out);
