#include "support/in_process_run.h"

#include "base/run_end.h"
#include "console/message_box.h"
#include "console/console_text.h"
#include "console/screen.h"
#include "os/fault_seam.h"
#include "os/dos_file.h"
#include "os/environment.h"
#include "setup/conference_table.h"
#include "setup/config.h"
#include "run/run_sequence.h"
#include "setup/run_tally.h"
#include "setup/run_values.h"

namespace {
std::string CapturedOut;
std::string CapturedErr;
void (*SavedOut)(std::string_view) = nullptr;
void (*SavedErr)(std::string_view) = nullptr;
void AppendOut(std::string_view text) { CapturedOut += text; }
void AppendErr(std::string_view text) { CapturedErr += text; }
}  // namespace

// One capture may live at a time: a second would clear the text and overwrite the saved sinks.
PlainCapture::PlainCapture() {
  CapturedOut.clear();
  CapturedErr.clear();
  SavedOut = PlainOutputSink;
  SavedErr = PlainErrorSink;
  PlainOutputSink = AppendOut;
  PlainErrorSink = AppendErr;
}

PlainCapture::~PlainCapture() {
  PlainOutputSink = SavedOut;
  PlainErrorSink = SavedErr;
}

// The reference is to the shared string, which the next PlainCapture clears; copy the text to keep
// it.
const std::string& PlainCapture::Stdout() const { return CapturedOut; }
const std::string& PlainCapture::Stderr() const { return CapturedErr; }

InProcessResult RunSequenceAs(const std::string& program_path, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv_text{program_path};
  argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  SetProgramArguments(static_cast<int>(argv.size()), argv.data());
  OverrideOwnProgramPath(program_path);

  InProcessResult result;
  {
    PlainCapture capture;
    try {
      RunSequence();
    } catch (const RunEnded& end) {
      result.Ended = true;
      result.ExitCode = end.ExitCode;
    }
    result.Stdout = capture.Stdout();
    result.Stderr = capture.Stderr();
  }
  OverrideOwnProgramPath("");
  UnlockDirectory();
  return result;
}

InProcessResult RunSequenceInProcess(const std::string& program_path, const std::vector<std::string>& arguments) {
  ResetRunState();
  InProcessResult result = RunSequenceAs(program_path, arguments);
  ClearOsFaults();
  return result;
}

int ExitCodeOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const RunEnded& end) {
    // As zt's run does with a step's message: the box shows it.
    if (!end.Unshown.empty()) ShowMessage(end.Unshown);
    return end.ExitCode;
  }
  return -1;
}

std::string ScreenChars(int column, int row, int count) {
  std::string text;
  std::size_t first = static_cast<std::size_t>((column - 1) + ScreenColumns * (row - 1));
  for (int i = 0; i < count && first + i < ScreenCells; ++i) text += static_cast<char>(Screen.Cells[first + i].Char);
  return text;
}
