/*
 * Draws text, fills and frames by storing character and attribute bytes straight into one shared
 * cell array, then reports the change through NoteScreenChanged. FillRect, DrawFrame and
 * ExplodeWindow all end in PutChar, which clips to the screen and colours with CurrentAttr, so
 * that must be set before they are called. WriteAt and FillAttr take their attribute as an
 * argument and leave CurrentAttr alone.
 */
#include "console/screen.h"

#include <cstring>

#include "base/vector_loops.h"
#include "console/console_text.h"
#if ZT_SSE2
#include <emmintrin.h>
#endif

Cell ScreenBuffer[ScreenCells];
static_assert(sizeof(Cell) == 2, "cells are character and attribute bytes, back to back");
std::uint8_t CurrentAttr = 0x07;
int RowLength = ScreenColumns;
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
  return &ScreenBuffer[index];
}

// The characters with the attribute into count cells. The cells' bytes are
// character, attribute, character, ...: 16 characters interleaved with 16
// attributes make 16 cells, and a text that is not a multiple of 16 ends
// with a block that overlaps the one before.
void PutCells(Cell* cells, const char* text, std::size_t count, std::uint8_t attr) {
  std::size_t i = 0;
#if ZT_SSE2
  // The overlapping last block starts at count - 16, which would lie before the text if it were
  // shorter than 16.
  if (count >= 16) {
    auto* out = reinterpret_cast<std::uint8_t*>(cells);
    const __m128i attrs = _mm_set1_epi8(static_cast<char>(attr));
    auto put16 = [&](std::size_t at) {
      __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
      // The low half of the characters fills cells 0 to 7 of the block, the high half cells 8 to
      // 15.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * at), _mm_unpacklo_epi8(chars, attrs));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * at + 16), _mm_unpackhi_epi8(chars, attrs));
    };
    for (; i + 32 <= count; i += 32) {
      put16(i);
      put16(i + 16);
    }
    if (i + 16 <= count) {
      put16(i);
      i += 16;
    }
    // With count 20, the first block writes cells 0 to 15 and this one cells 4 to 19; cells 4 to
    // 15 get the same values again.
    if (i < count) put16(count - 16);
    return;
  }
#endif
  for (; i < count; ++i) {
    cells[i].Char = static_cast<std::uint8_t>(text[i]);
    cells[i].Attr = attr;
  }
}
}  // namespace

void WriteAt(int column, int row, std::uint8_t attr, std::string_view text) {
  if (text.empty()) return;
  // The index is linear, so a long text flows on into the next row: with a RowLength of 80, "ABCD"
  // at column 79 of row 1 puts C and D in columns 1 and 2 of row 2.
  long first = (column - 1) + static_cast<long>(RowLength) * (row - 1);
  if (CellAt(first)) {
    long room = static_cast<long>(ScreenCells) - first;
    std::size_t count = static_cast<long>(text.size()) < room ? text.size() : static_cast<std::size_t>(room);
    PutCells(CellAt(first), text.data(), count, attr);
  }
  NoteScreenChanged();
}

void PutChar(int column, int row, std::uint8_t ch) {
  // Both coordinates are tested, not just the index: column 81 would otherwise land in column 1 of
  // the next row.
  if (column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows) return;
  Cell& c = ScreenBuffer[(column - 1) + ScreenColumns * (row - 1)];
  c.Char = ch;
  c.Attr = CurrentAttr;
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
      ScreenBuffer[(x - 1) + ScreenColumns * (y - 1)].Attr = attr;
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

void ResetScreenForTests() {
  for (Cell& c : ScreenBuffer) c = {' ', 0x07};
  CurrentAttr = 0x07;
  RowLength = ScreenColumns;
  ResetConsoleTextForTests();
}
