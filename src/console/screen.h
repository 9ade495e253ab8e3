#pragma once
// The text screen: 80 by 25 cells of a code page 437 character and a PC text
// attribute, drawn straight into the cells. Columns and rows count from 1.
#include <cstddef>
#include <cstdint>
#include <string_view>

struct Cell {
  std::uint8_t Char;
  std::uint8_t Attr;
};

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;
constexpr std::size_t ScreenCells = ScreenColumns * ScreenRows;
constexpr std::size_t ScreenBufferBytes = ScreenCells * sizeof(Cell);

struct ScreenRecord {
  // Cell (x, y) is Cells[(x - 1) + 80 * (y - 1)].
  Cell Cells[ScreenCells] = {};
  // The console's current attribute, shared with the console text driver.
  std::uint8_t Attr = 0x07;
  // The row length of WriteAt, taken at start-up.
  int RowLength = ScreenColumns;
};

// One per process, as the DOS program had one text screen that every part
// of it drew into.
extern ScreenRecord Screen;

// A blank screen of light grey on black, as a test wants to start with.
void ResetScreen();

// The border characters, in the order top-left, top, top-right, left, right,
// bottom-left, bottom, bottom-right.
extern const std::uint8_t FrameStyles[11][8];

void WriteAt(int column, int row, std::uint8_t attr, std::string_view text);
void PutChar(int column, int row, std::uint8_t ch);
void FillRect(int left, int top, int right, int bottom, std::uint8_t ch);
void FillAttr(int left, int top, int right, int bottom, std::uint8_t attr);
void DrawFrame(int left, int top, int right, int bottom, int style);
void ExplodeWindow(int left, int top, int right, int bottom);

// Tests watch the rectangles of FillRect here (null: nobody watches).
extern void (*FillRectObserver)(int left, int top, int right, int bottom);
