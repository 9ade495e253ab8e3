#pragma once
// Turning one 80x25 picture of code page 437 cells into the terminal bytes
// that show it: only the cells that differ from the picture already shown,
// each character as its Unicode glyph (never a cell byte raw), colours as SGR.
#include <cstdint>
#include <string>

constexpr int PictureColumns = 80;
constexpr int PictureRows = 25;

struct TerminalCell {
  std::uint8_t Char;
  std::uint8_t Attr;
};

struct TerminalPicture {
  TerminalCell Cells[PictureColumns * PictureRows];
  int CursorColumn;  // from 1
  int CursorRow;     // from 1
  bool CursorVisible;
};

// The SGR sequence of a PC text attribute: foreground bits 0-3, background
// bits 4-6, blink bit 7.
std::string AttributeSgr(std::uint8_t attr);

// Appends to out what turns the terminal from `shown` into `next`; with
// shown null the screen is cleared and drawn in full. Only the part that fits
// into a terminal of columns x rows is drawn.
void RenderPicture(const TerminalPicture* shown, const TerminalPicture& next, int columns, int rows,
                   std::string& out);
