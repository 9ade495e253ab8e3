#pragma once
// The console text driver: standard output of the program, written at the
// cursor inside the console window in Screen.Attr, scrolling at the window's
// bottom. In plain mode (no suitable terminal) the same text also goes to
// standard output as plain text, and failure text goes to standard error.
#include <cstdint>
#include <string_view>

#include "console/screen.h"

struct ConsoleWindowRect {
  int Left, Top, Right, Bottom;  // absolute screen columns and rows, from 1
};

enum class ConsoleMode { Plain, Terminal };

struct TextDriverRecord {
  ConsoleMode Mode = ConsoleMode::Plain;
  ConsoleWindowRect Window{1, 1, ScreenColumns, ScreenRows};
  // The cursor, in absolute screen columns and rows.
  int CursorColumn = 1;
  int CursorRow = 1;
  // The text driver's record of the current text mode (80x25 colour).
  std::uint16_t TextModeRecord = 3;
  // The cursor's scan lines; bit 5 of the start line switches it off.
  std::uint8_t CursorStartLine = 6;
  std::uint8_t CursorEndLine = 7;
  std::uint16_t StartupCursorShape = 7 * 16 + 6;
};

// One per process, as the DOS program had one console text driver.
extern TextDriverRecord TextDriver;

// The driver as a fresh process finds it: for a test that starts again.
void ResetTextDriver();

// Writes text at the cursor in the console window.
void ConsoleWrite(std::string_view text);
// Failure text: at the cursor in terminal mode; to standard error in plain mode.
void ConsoleWriteFailure(std::string_view text);
// Makes the rectangle the console window; the cursor goes to its top-left.
void SetConsoleWindow(int left, int top, int right, int bottom);
// The console window filled with blanks in Screen.Attr; cursor to top-left.
void ClearScreen();
// Cursor within the console window, from 1.
void GotoXY(int column, int row);
int WhereX();
int WhereY();
void HideCursor();
void SetCursorShape(std::uint16_t shape);
bool CursorVisible();

// Called after every change of the screen, the cursor or its shape; the
// terminal presenter hooks in here.
extern void (*ScreenChangedHook)();
inline void NoteScreenChanged() {
  if (ScreenChangedHook) ScreenChangedHook();
}
// Plain-mode text sinks (standard output and standard error by default);
// tests replace them to capture what the program prints.
extern void (*PlainOutputSink)(std::string_view text);
extern void (*PlainErrorSink)(std::string_view text);
// zt's sink for standard error: each line begins with "zt: ", as the other
// programs' messages begin with their names (each call starts a line).
void PlainErrorWithName(std::string_view text);
