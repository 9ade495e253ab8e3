#include "terminal/terminal_render.h"

#include <algorithm>

#include "base/cp437.h"

namespace {
// PC colour numbers (blue is 1, red is 4) to ANSI ones (red is 1, blue is 4).
constexpr int AnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int n) {
  char digits[12];
  int len = 0;
  do {
    digits[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out += digits[--len];
}

void MoveTo(std::string& out, int column, int row) {
  out += "\x1b[";
  AppendNumber(out, row);
  out += ';';
  AppendNumber(out, column);
  out += 'H';
}

bool SameCell(const TerminalCell& a, const TerminalCell& b) { return a.Char == b.Char && a.Attr == b.Attr; }
}  // namespace

std::string AttributeSgr(std::uint8_t attr) {
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  std::string s = "\x1b[0;";
  AppendNumber(s, (fg >= 8 ? 90 : 30) + AnsiColour[fg & 7]);
  s += ';';
  AppendNumber(s, 40 + AnsiColour[bg]);
  if (attr & 0x80) s += ";5";
  s += 'm';
  return s;
}

void RenderPicture(const TerminalPicture* shown, const TerminalPicture& next, int columns, int rows,
                   std::string& out) {
  const int width = std::min(columns, PictureColumns);
  const int height = std::min(rows, PictureRows);
  const bool was_visible = shown && shown->CursorVisible;
  if (!shown) out += "\x1b[0m\x1b[?25l\x1b[2J";
  bool hidden = !was_visible;
  bool drew = false;
  int attr = -1;                 // the terminal's attribute is not known at the start of a picture
  int at_col = -1, at_row = -1;  // nor is the terminal's cursor
  for (int y = 0; y < height; ++y) {
    const TerminalCell* row = next.Cells + y * PictureColumns;
    const TerminalCell* old = shown ? shown->Cells + y * PictureColumns : nullptr;
    for (int x = 0; x < width; ++x) {
      if (old && SameCell(row[x], old[x])) continue;
      if (!hidden) {
        out += "\x1b[?25l";  // no cursor flicker across the picture
        hidden = true;
      }
      if (at_col != x || at_row != y) MoveTo(out, x + 1, y + 1);
      if (row[x].Attr != attr) {
        attr = row[x].Attr;
        out += AttributeSgr(row[x].Attr);
      }
      out += Cp437Glyph(row[x].Char);
      drew = true;
      at_row = y;
      // After the terminal's last column the cursor waits to wrap: its place is unknown.
      at_col = x + 1 < columns ? x + 1 : -1;
    }
  }
  const bool inside = next.CursorColumn >= 1 && next.CursorColumn <= width && next.CursorRow >= 1 &&
                      next.CursorRow <= height;
  if (next.CursorVisible) {
    bool moved = !was_visible || drew || shown->CursorColumn != next.CursorColumn || shown->CursorRow != next.CursorRow;
    if (moved && inside) MoveTo(out, next.CursorColumn, next.CursorRow);
    if (hidden) out += "\x1b[?25h";
  } else if (!hidden) {
    out += "\x1b[?25l";
  }
}
