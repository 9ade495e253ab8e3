#include "console/console_text.h"

#include <string>

#include "console/screen.h"
#include "os/std_streams.h"

ConsoleMode CurrentConsoleMode = ConsoleMode::Plain;
ConsoleWindowRect ConsoleWindow{1, 1, ScreenColumns, ScreenRows};
int CursorColumn = 1;
int CursorRow = 1;
std::uint16_t TextModeRecord = 3;
std::uint8_t CursorStartLine = 6;
std::uint8_t CursorEndLine = 7;
std::uint16_t StartupCursorShape = 7 * 16 + 6;
void (*ScreenChangedHook)() = nullptr;
void (*PlainOutputSink)(std::string_view) = WritePlainStdout;
void (*PlainErrorSink)(std::string_view) = WritePlainStderr;

void PlainErrorWithName(std::string_view text) {
  std::string named;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    end = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(at, end - at);
    if (line != "\n" && line != "\r\n") named += "zt: ";
    named += line;
    at = end;
  }
  WritePlainStderr(named);
}

namespace {

Cell& CellAtCursor() { return ScreenBuffer[(CursorColumn - 1) + ScreenColumns * (CursorRow - 1)]; }

void ScrollWindowUp() {
  const ConsoleWindowRect& w = ConsoleWindow;
  for (int y = w.Top; y < w.Bottom; ++y)
    for (int x = w.Left; x <= w.Right; ++x)
      ScreenBuffer[(x - 1) + ScreenColumns * (y - 1)] = ScreenBuffer[(x - 1) + ScreenColumns * y];
  for (int x = w.Left; x <= w.Right; ++x) ScreenBuffer[(x - 1) + ScreenColumns * (w.Bottom - 1)] = {' ', CurrentAttr};
}

void LineFeed() {
  if (CursorRow < ConsoleWindow.Bottom) {
    ++CursorRow;
  } else {
    ScrollWindowUp();
  }
}

void WriteIntoWindow(std::string_view text) {
  for (char ch : text) {
    switch (ch) {
      case '\r': CursorColumn = ConsoleWindow.Left; break;
      case '\n': LineFeed(); break;
      case '\a': break;
      case '\b':
        if (CursorColumn > ConsoleWindow.Left) --CursorColumn;
        break;
      default:
        CellAtCursor() = {static_cast<std::uint8_t>(ch), CurrentAttr};
        if (++CursorColumn > ConsoleWindow.Right) {
          CursorColumn = ConsoleWindow.Left;
          LineFeed();
        }
    }
  }
  NoteScreenChanged();
}

}  // namespace

void ConsoleWrite(std::string_view text) {
  WriteIntoWindow(text);
  if (CurrentConsoleMode == ConsoleMode::Plain) PlainOutputSink(text);
}

void ConsoleWriteFailure(std::string_view text) {
  if (CurrentConsoleMode == ConsoleMode::Plain) {
    PlainErrorSink(text);
  } else {
    WriteIntoWindow(text);
  }
}

void SetConsoleWindow(int left, int top, int right, int bottom) {
  ConsoleWindow = {left, top, right, bottom};
  CursorColumn = left;
  CursorRow = top;
  NoteScreenChanged();
}

void ClearScreen() {
  const ConsoleWindowRect& w = ConsoleWindow;
  for (int y = w.Top; y <= w.Bottom; ++y)
    for (int x = w.Left; x <= w.Right; ++x) ScreenBuffer[(x - 1) + ScreenColumns * (y - 1)] = {' ', CurrentAttr};
  CursorColumn = w.Left;
  CursorRow = w.Top;
  NoteScreenChanged();
}

void GotoXY(int column, int row) {
  int x = ConsoleWindow.Left + column - 1;
  int y = ConsoleWindow.Top + row - 1;
  if (x < ConsoleWindow.Left || x > ConsoleWindow.Right || y < ConsoleWindow.Top || y > ConsoleWindow.Bottom) return;
  CursorColumn = x;
  CursorRow = y;
  NoteScreenChanged();
}

int WhereX() { return CursorColumn - ConsoleWindow.Left + 1; }
int WhereY() { return CursorRow - ConsoleWindow.Top + 1; }

void HideCursor() {
  CursorStartLine |= 0x20;
  NoteScreenChanged();
}

void SetCursorShape(std::uint16_t shape) {
  CursorStartLine = static_cast<std::uint8_t>(shape % 16);
  CursorEndLine = static_cast<std::uint8_t>(shape / 16);
  NoteScreenChanged();
}

bool CursorVisible() { return (CursorStartLine & 0x20) == 0; }
