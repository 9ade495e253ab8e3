#include "console/console_text.h"

#include <string>

#include "console/screen.h"
#include "os/std_streams.h"

TextDriverRecord TextDriver;

void ResetTextDriver() { TextDriver = {}; }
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

Cell& CellAtCursor() {
  return Screen.Cells[(TextDriver.CursorColumn - 1) + ScreenColumns * (TextDriver.CursorRow - 1)];
}

void ScrollWindowUp() {
  const ConsoleWindowRect& w = TextDriver.Window;
  for (int y = w.Top; y < w.Bottom; ++y)
    for (int x = w.Left; x <= w.Right; ++x)
      Screen.Cells[(x - 1) + ScreenColumns * (y - 1)] = Screen.Cells[(x - 1) + ScreenColumns * y];
  for (int x = w.Left; x <= w.Right; ++x) Screen.Cells[(x - 1) + ScreenColumns * (w.Bottom - 1)] = {' ', Screen.Attr};
}

void LineFeed() {
  if (TextDriver.CursorRow < TextDriver.Window.Bottom) {
    ++TextDriver.CursorRow;
  } else {
    ScrollWindowUp();
  }
}

void WriteIntoWindow(std::string_view text) {
  for (char ch : text) {
    switch (ch) {
      case '\r': TextDriver.CursorColumn = TextDriver.Window.Left; break;
      case '\n': LineFeed(); break;
      case '\a': break;
      case '\b':
        if (TextDriver.CursorColumn > TextDriver.Window.Left) --TextDriver.CursorColumn;
        break;
      default:
        CellAtCursor() = {static_cast<std::uint8_t>(ch), Screen.Attr};
        if (++TextDriver.CursorColumn > TextDriver.Window.Right) {
          TextDriver.CursorColumn = TextDriver.Window.Left;
          LineFeed();
        }
    }
  }
  NoteScreenChanged();
}

}  // namespace

void ConsoleWrite(std::string_view text) {
  WriteIntoWindow(text);
  if (TextDriver.Mode == ConsoleMode::Plain) PlainOutputSink(text);
}

void ConsoleWriteFailure(std::string_view text) {
  if (TextDriver.Mode == ConsoleMode::Plain) {
    PlainErrorSink(text);
  } else {
    WriteIntoWindow(text);
  }
}

void SetConsoleWindow(int left, int top, int right, int bottom) {
  TextDriver.Window = {left, top, right, bottom};
  TextDriver.CursorColumn = left;
  TextDriver.CursorRow = top;
  NoteScreenChanged();
}

void ClearScreen() {
  const ConsoleWindowRect& w = TextDriver.Window;
  for (int y = w.Top; y <= w.Bottom; ++y)
    for (int x = w.Left; x <= w.Right; ++x) Screen.Cells[(x - 1) + ScreenColumns * (y - 1)] = {' ', Screen.Attr};
  TextDriver.CursorColumn = w.Left;
  TextDriver.CursorRow = w.Top;
  NoteScreenChanged();
}

void GotoXY(int column, int row) {
  int x = TextDriver.Window.Left + column - 1;
  int y = TextDriver.Window.Top + row - 1;
  const ConsoleWindowRect& w = TextDriver.Window;
  if (x < w.Left || x > w.Right || y < w.Top || y > w.Bottom) return;
  TextDriver.CursorColumn = x;
  TextDriver.CursorRow = y;
  NoteScreenChanged();
}

int WhereX() { return TextDriver.CursorColumn - TextDriver.Window.Left + 1; }
int WhereY() { return TextDriver.CursorRow - TextDriver.Window.Top + 1; }

void HideCursor() {
  TextDriver.CursorStartLine |= 0x20;
  NoteScreenChanged();
}

void SetCursorShape(std::uint16_t shape) {
  TextDriver.CursorStartLine = static_cast<std::uint8_t>(shape % 16);
  TextDriver.CursorEndLine = static_cast<std::uint8_t>(shape / 16);
  NoteScreenChanged();
}

bool CursorVisible() { return (TextDriver.CursorStartLine & 0x20) == 0; }
