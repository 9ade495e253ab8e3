#include "console/screen.h"

#include <cstring>

#include "console/console_text.h"

ScreenRecord Screen;
static_assert(sizeof(Cell) == 2, "cells are character and attribute bytes, back to back");

void ResetScreen() {
  Screen = {};
  for (Cell& c : Screen.Cells) c = {' ', 0x07};
}
void (*FillRectObserver)(int, int, int, int) = nullptr;

const std::uint8_t FrameStyles[11][8] = {
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20}, {0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9},
    {0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC}, {0xD5, 0xCD, 0xB8, 0xB3, 0xB3, 0xD4, 0xCD, 0xBE},
    {0xCC, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC}, {0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},
    {0xDB, 0xDF, 0xDB, 0xDB, 0xDB, 0xDB, 0xDC, 0xDB}, {0xDE, 0xDF, 0xDD, 0xDE, 0xDD, 0xDE, 0xDC, 0xDD},
    {0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0}, {0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1},
    {0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2},
};

namespace {
// Cells outside the buffer are never written: a text that runs past the last
// cell stops there.
Cell* CellAt(long index) {
  if (index < 0 || index >= static_cast<long>(ScreenCells)) return nullptr;
  return &Screen.Cells[index];
}

void PutCells(Cell* cells, const char* text, std::size_t count, std::uint8_t attr) {
  for (std::size_t i = 0; i < count; ++i) cells[i] = {static_cast<std::uint8_t>(text[i]), attr};
}
}  // namespace

void WriteAt(int column, int row, std::uint8_t attr, std::string_view text) {
  if (text.empty()) return;
  long first = (column - 1) + static_cast<long>(Screen.RowLength) * (row - 1);
  if (CellAt(first)) {
    long room = static_cast<long>(ScreenCells) - first;
    std::size_t count = static_cast<long>(text.size()) < room ? text.size() : static_cast<std::size_t>(room);
    PutCells(CellAt(first), text.data(), count, attr);
  }
  NoteScreenChanged();
}

void PutChar(int column, int row, std::uint8_t ch) {
  if (column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows) return;
  Cell& c = Screen.Cells[(column - 1) + ScreenColumns * (row - 1)];
  c.Char = ch;
  c.Attr = Screen.Attr;
  NoteScreenChanged();
}

// Both edges are included, and the observer gets the rectangle as asked for, before clipping.
void FillRect(int left, int top, int right, int bottom, std::uint8_t ch) {
  if (FillRectObserver) FillRectObserver(left, top, right, bottom);
  for (int x = left; x <= right; ++x)
    for (int y = top; y <= bottom; ++y) PutChar(x, y, ch);
}

void FillAttr(int left, int top, int right, int bottom, std::uint8_t attr) {
  for (int x = left; x <= right; ++x)
    for (int y = top; y <= bottom; ++y) {
      if (x < 1 || x > ScreenColumns || y < 1 || y > ScreenRows) continue;
      Screen.Cells[(x - 1) + ScreenColumns * (y - 1)].Attr = attr;
    }
  NoteScreenChanged();
}

// The style indexes FrameStyles unchecked, so it must be 0 to 10.
void DrawFrame(int left, int top, int right, int bottom, int style) {
  const std::uint8_t* s = FrameStyles[style];
  for (int x = left; x <= right; ++x) {
    PutChar(x, top, s[1]);
    PutChar(x, bottom, s[6]);
  }
  for (int y = top; y <= bottom; ++y) {
    PutChar(left, y, s[3]);
    PutChar(right, y, s[4]);
  }
  // The corners come last because both loops above have written edge characters over them.
  PutChar(left, top, s[0]);
  PutChar(left, bottom, s[5]);
  PutChar(right, bottom, s[7]);
  PutChar(right, top, s[2]);
}

// Blanks five growing rectangles around the centre, each a step of 1/11 of the size further out on
// every side. For 4, 17, 77, 23 the centre is (41, 20.5): the first is 34, 19, 47, 21 and the
// fifth 7, 17, 74, 23. The last FillRect covers the exact box, which the fifth falls short of.
void ExplodeWindow(int left, int top, int right, int bottom) {
  double w = (right - left + 1) / 11.0;
  double h = (bottom - top + 1) / 11.0;
  double cx = (left + right + 1) / 2.0;
  double cy = (top + bottom + 1) / 2.0;
  for (int i = 1; i <= 5; ++i) {
    FillRect(static_cast<int>(cx - i * w), static_cast<int>(cy - i * h), static_cast<int>(cx + i * w),
             static_cast<int>(cy + i * h), ' ');
  }
  FillRect(left, top, right, bottom, ' ');
}
