#pragma once
// Code page 437, the character set of the screen cells: each byte's glyph as
// UTF-8, including the glyphs of codes 0 to 31 and 127.
#include <cstdint>
#include <string_view>

std::string_view Cp437Glyph(std::uint8_t byte);
