#pragma once
// Row 23 of the screen: the line that tells what a run is doing (a
// message's number and group, a reply's, what was cleaned up), white on
// magenta from column 2 to 79.
#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr std::uint8_t StatusLineAttr = 0x5F;
constexpr std::size_t StatusLineWidth = 78;

// The text after one blank, cut or filled with blanks to the line's width.
void ShowStatusLine(std::string_view text);
