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

// Cell (x, y) is ScreenBuffer[(x - 1) + 80 * (y - 1)].
extern Cell ScreenBuffer[ScreenCells];
// The console's current attribute, shared with the console text driver.
extern std::uint8_t CurrentAttr;
// The row length of WriteAt, taken at start-up.
extern int RowLength;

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
