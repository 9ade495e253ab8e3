#include "console/console_startup.h"

#include <cstring>
#include <exception>

#include "base/run_end.h"
#include "console/console_text.h"
#include "console/screen.h"
#include "os/std_streams.h"
#include "terminal/terminal.h"
#include "os/terminal_modes.h"
#include "io/debug_output.h"

namespace {
std::terminate_handler PreviousTerminate = nullptr;

void FillPicture(TerminalPicture& picture) {
  static_assert(sizeof picture.Cells == sizeof Screen.Cells);
  for (std::size_t i = 0; i < ScreenCells; ++i) picture.Cells[i] = {Screen.Cells[i].Char, Screen.Cells[i].Attr};
  picture.CursorColumn = TextDriver.CursorColumn;
  picture.CursorRow = TextDriver.CursorRow;
  picture.CursorVisible = CursorVisible();
}

// Even a run that dies of an unexpected exception gives the terminal back.
[[noreturn]] void TerminateAfterRestoring() {
  StopConsole();
  if (PreviousTerminate) PreviousTerminate();
  std::abort();
}
}  // namespace

void StartConsole() {
  // A terminal has no scan lines to report: the shape the text driver starts with stands.
  TextDriver.StartupCursorShape =
      static_cast<std::uint16_t>(TextDriver.CursorEndLine * 16 + (TextDriver.CursorStartLine & 0x1F));
  InstallSignalHandlers();
  FailureTextSink = ConsoleWriteFailure;
  if (TerminalFits()) {
    TextDriver.Mode = ConsoleMode::Terminal;
    TerminalOpen(FillPicture);
    ScreenChangedHook = TerminalChanged;
    PreviousTerminate = std::set_terminate(TerminateAfterRestoring);
  } else {
    TextDriver.Mode = ConsoleMode::Plain;
    ScreenChangedHook = nullptr;
  }
}

void StopConsole() {
  bool was_terminal = TerminalActive();
  if (was_terminal) {
    ScreenChangedHook = nullptr;
    TerminalClose();
    std::set_terminate(PreviousTerminate);
  }
  EndPlainLines();
  // The message box goes away after its wait and the picture then looks like
  // a success: the message that ended the run stands below it.
  if (was_terminal && !RunEndMessage.empty()) PlainErrorSink(RunEndMessage + "\n");
  RunEndMessage.clear();
  RestoreTerminalModes();
  RemoveSignalHandlers();
}

void PresentScreenNow() { TerminalPresentNow(); }
