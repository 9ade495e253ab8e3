#include "console/program_window.h"

#include <string>

#include "console/console_startup.h"
#include "console/console_text.h"
#include "console/screen.h"
#include "console/screen_save.h"
#include "os/program_start.h"

namespace {

// The one byte of state a started program's output carries from one chunk
// to the next; begun again by every RunProgram, so it needs no other reset.
bool LastOutputByteWasCr = false;

// Linux programs end their lines with a line feed alone; the console driver
// needs the carriage return too, or every line would start where the last
// one ended.
void ShowProgramOutput(std::string_view chunk) {
  std::string text;
  text.reserve(chunk.size() + chunk.size() / 16 + 1);
  for (char c : chunk) {
    if (c == '\n' && !LastOutputByteWasCr) text += '\r';
    text += c;
    LastOutputByteWasCr = c == '\r';
  }
  ConsoleWrite(text);
  PresentScreenNow();
}

// In plain mode the program's standard error is kept apart: it goes where
// this program's failures go (cron mails it).
void ShowProgramError(std::string_view chunk) { ConsoleWriteFailure(chunk); }

}  // namespace

DosProgramOutcome RunProgram(std::string_view path, const std::vector<std::string>& arguments) {
  LastOutputByteWasCr = false;
  return DosRunProgram(path, arguments, ShowProgramOutput,
                       TextDriver.Mode == ConsoleMode::Plain ? ShowProgramError : nullptr);
}

DosProgramOutcome RunInWindow(int left, int top, int right, int bottom, std::uint8_t attr, std::string_view path,
                 const std::vector<std::string>& arguments) {
  MemoryBlock saved = nullptr;
  SaveScreen(saved);
  SetConsoleWindow(left, top, right, bottom);
  Screen.Attr = attr;
  ClearScreen();
  SetConsoleWindow(left + 1, top + 1, right - 1, bottom - 1);
  std::string exec_line = "Exec: ";
  exec_line += path;
  for (const std::string& argument : arguments) {
    exec_line += ' ';
    exec_line += argument;
  }
  exec_line += "\r\n";
  ConsoleWrite(exec_line);
  // The box must be on the terminal before the program takes its time.
  PresentScreenNow();
  DosProgramOutcome outcome = RunProgram(path, arguments);
  RestoreScreen(saved);
  return outcome;
}
