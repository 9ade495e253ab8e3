#include "support/console_reset.h"

#include "console/console_text.h"
#include "console/program_window.h"
#include "console/screen.h"

void ResetConsoleState() {
  for (Cell& c : ScreenBuffer) c = {' ', 0x07};
  CurrentAttr = 0x07;
  RowLength = ScreenColumns;
  ConsoleWindow = {1, 1, ScreenColumns, ScreenRows};
  CursorColumn = 1;
  CursorRow = 1;
  TextModeRecord = 3;
  CursorStartLine = 6;
  CursorEndLine = 7;
  StartupCursorShape = 7 * 16 + 6;
}
