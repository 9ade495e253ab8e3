#include "console/screen_save.h"

#include <algorithm>
#include <cstring>

#include "console/console_text.h"
#include "console/screen.h"

namespace {
// Our screen buffer holds 4,000 bytes; the copies stay within it.
constexpr std::size_t CopiedBytes = std::min(ScreenSaveCellBytes, ScreenBufferBytes);

// Packs a corner counted from 0, column in the low byte and row in the high one: column 80, row 25
// gives 0x184F.
std::uint16_t Corner(int column, int row) {
  return static_cast<std::uint16_t>((column - 1) | ((row - 1) << 8));
}
}  // namespace

void SaveScreen(MemoryBlock& block) {
  AllocateBlock(block, ScreenSaveBytes);
  std::memcpy(block, Screen.Cells, CopiedBytes);
  std::uint8_t* p = block + ScreenSaveCellBytes;
  std::uint16_t top_left = Corner(TextDriver.Window.Left, TextDriver.Window.Top);
  std::uint16_t bottom_right = Corner(TextDriver.Window.Right, TextDriver.Window.Bottom);
  p[0] = static_cast<std::uint8_t>(TextDriver.TextModeRecord & 0xFF);
  p[1] = static_cast<std::uint8_t>(TextDriver.TextModeRecord >> 8);
  p[2] = Screen.Attr;
  p[3] = static_cast<std::uint8_t>(top_left & 0xFF);
  p[4] = static_cast<std::uint8_t>(top_left >> 8);
  p[5] = static_cast<std::uint8_t>(bottom_right & 0xFF);
  p[6] = static_cast<std::uint8_t>(bottom_right >> 8);
  p[7] = static_cast<std::uint8_t>(WhereX());
  p[8] = static_cast<std::uint8_t>(WhereY());
}

void RestoreScreen(MemoryBlock& block) {
  std::memcpy(Screen.Cells, block, CopiedBytes);
  const std::uint8_t* p = block + ScreenSaveCellBytes;
  TextDriver.TextModeRecord = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
  Screen.Attr = p[2];
  TextDriver.Window = {p[3] + 1, p[4] + 1, p[5] + 1, p[6] + 1};
  TextDriver.CursorColumn = TextDriver.Window.Left;
  TextDriver.CursorRow = TextDriver.Window.Top;
  GotoXY(p[7], p[8]);
  NoteScreenChanged();
  FreeBlock(block);
}
