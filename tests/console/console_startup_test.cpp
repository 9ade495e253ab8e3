#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/run_end.h"
#include "console/console_startup.h"
#include "console/console_text.h"
#include "console/screen.h"
#include "os/dos_error.h"
#include "os/std_streams.h"
#include "terminal/terminal.h"
#include "io/debug_output.h"
#include "io/file_error_stop.h"
#include "support/in_process_run.h"
#include "support/console_reset.h"

namespace {
// Both streams in one log, in the order written: "out:" the terminal's
// bytes, "err:" standard error.
std::string Log;
void ToTerminal(std::string_view text) { Log += "out:" + std::string(text); }
void ToStderr(std::string_view text) { Log += "err:" + std::string(text); }
void Nothing(std::string_view) {}

void FillBlank(TerminalPicture& picture) {
  for (TerminalCell& c : picture.Cells) c = {' ', 0x17};
  picture.CursorColumn = 1;
  picture.CursorRow = 22;
  picture.CursorVisible = true;
}

struct RunEnd : ::testing::Test {
  void SetUp() override {
    ResetConsoleState();
    RunEndMessage.clear();
    Log.clear();
    PlainErrorSink = ToStderr;
    FailureTextSink = Nothing;  // the line at the cursor is not what is tested here
  }
  void TearDown() override {
    if (TerminalActive()) TerminalClose();
    TextDriver.Mode = ConsoleMode::Plain;
    RunEndMessage.clear();
  }
  void OpenTerminal(int rows) {
    TextDriver.Mode = ConsoleMode::Terminal;
    TerminalOpenForTests(FillBlank, 80, rows, ToTerminal);
    TerminalPresentNow();
    Log.clear();
  }
};
}  // namespace

// Every way a run ends on a message keeps that message as one line.
TEST_F(RunEnd, EndingMessagesAreKeptAsOneLine) {
  struct Case {
    const char* Name;
    std::function<void()> End;
    int Code;
    std::string Line;
  } cases[] = {
      {"file error", [] { StopOnFileError(DosDiskFull, "writing", "/w/CONTROL.DAT"); }, 101,
       "Runtime error 101: writing /w/CONTROL.DAT (" + std::string(DosErrorReason(DosDiskFull)) + ")"},
      {"memory refusal text",
       [] { EndRunWithMessage(99, "\r\ndos_getmem: Can't allocate 9 bytes.\r\nLargest available block is 0 bytes."); },
       99, "dos_getmem: Can't allocate 9 bytes. Largest available block is 0 bytes."},
      {"lone line feeds and carriage returns", [] { EndRunWithMessage(1, "one\ntwo\rthree\n"); }, 1,
       "one two three"},
      {"plain end", [] { EndRun(0); }, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    RunEndMessage = "left from an earlier run";
    if (c.Line.empty()) RunEndMessage.clear();
    EXPECT_EQ(ExitCodeOf(c.End), c.Code);
    EXPECT_EQ(RunEndMessage, c.Line);
  }
}

// In a terminal the message box goes away: the message stands on standard
// error below the picture, after the cursor was put there.
TEST_F(RunEnd, TerminalRunRepeatsTheMessageBelowThePicture) {
  for (int rows : {24, 25}) {
    SCOPED_TRACE(rows);
    OpenTerminal(rows);
    ExitCodeOf([] { StopOnFileError(DosAccessDenied, "creating", "/w/MESSAGES.DAT"); });
    StopConsole();
    EXPECT_EQ(Log, "out:\x1b[0m\x1b[" + std::to_string(rows) + ";1H\x1b[?25h\r\n" +
                       "err:Runtime error 5: creating /w/MESSAGES.DAT (" + std::string(DosErrorReason(DosAccessDenied)) + ")\n");
    EXPECT_EQ(RunEndMessage, "") << "written once";
  }
}

TEST_F(RunEnd, TerminalRunWithoutMessageWritesNoErrorLine) {
  OpenTerminal(25);
  StopConsole();
  EXPECT_EQ(Log, "out:\x1b[0m\x1b[25;1H\x1b[?25h\r\n");
}

// In plain mode the message went to standard error when it was shown.
TEST_F(RunEnd, PlainRunDoesNotRepeatTheMessage) {
  TextDriver.Mode = ConsoleMode::Plain;
  ExitCodeOf([] { EndRunWithMessage(1, "Unable to open CFG file: x"); });
  StopConsole();
  EXPECT_EQ(Log, "");
  EXPECT_EQ(RunEndMessage, "");
}
