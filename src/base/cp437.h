#pragma once
// Code page 437, the character set of DOS readers and of the screen cells,
// as UTF-8. The C library's iconv gives the characters of codes 128 to 255;
// where the system has no such converter, each of them is '?'.
#include <cstdint>
#include <string>
#include <string_view>

// Each byte's glyph as the screen shows it, codes 0 to 31 and 127 included.
std::string_view Cp437Glyph(std::uint8_t byte);
// Text of code page 437: the bytes below 128 stay as they are.
std::string Cp437ToUtf8(std::string_view text);
