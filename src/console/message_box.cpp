#include "console/message_box.h"

#include <algorithm>
#include <string>

#include "base/run_end.h"
#include "base/text.h"
#include "console/console_startup.h"
#include "console/console_text.h"
#include "console/screen.h"
#include "console/screen_save.h"
#include "os/clock.h"
#include "terminal/keyboard.h"

namespace {
constexpr std::size_t MessageWidth = 74;
constexpr long BoxInsideWidth = 72;
constexpr std::int32_t BoxTimeLimitMs = 5000;
constexpr int TimeSliceMs = 10;

// The screen under the box, let go also when a stop (EndRun) unwinds
// through the wait.
struct SavedScreen {
  MemoryBlock Block = nullptr;
  SavedScreen() = default;
  SavedScreen(const SavedScreen&) = delete;
  SavedScreen& operator=(const SavedScreen&) = delete;
  ~SavedScreen() { FreeBlock(Block); }
};
}  // namespace

void ShowMessage(std::string_view text) {
  if (TextDriver.Mode == ConsoleMode::Plain) {
    // A log line has room for the whole message, path and all.
    std::string line(text);
    line += '\n';
    PlainErrorSink(line);
    GotoXY(1, 6);
    return;
  }
  text = text.substr(0, std::min(text.size(), MessageWidth));
  SavedScreen saved;
  SaveScreen(saved.Block);
  HideCursor();
  Screen.Attr = 0x4F;
  ExplodeWindow(4, 17, 77, 23);
  DrawFrame(4, 17, 77, 23, 2);
  // A message of 73 or 74 characters would run over the frame's right edge
  // and out of the box: it keeps the 72 columns inside the frame.
  std::string line = Centre(text, BoxInsideWidth);
  if (line.size() > static_cast<std::size_t>(BoxInsideWidth)) line.resize(BoxInsideWidth);
  WriteAt(5, 20, 0x4E, line);
  while (WaitKeyOrTimeout(BoxTimeLimitMs) == 0) {
  }
  SetCursorShape(TextDriver.StartupCursorShape);
  RestoreScreen(saved.Block);
  GotoXY(1, 6);
  PresentScreenNow();
}

std::uint8_t WaitKeyOrTimeout(std::int32_t limit_ms) {
  PresentScreenNow();
  KeyboardBeginWait();
  std::int32_t t0 = TimeOfDayMs();
  std::int32_t deadline = t0 + limit_ms;
  std::uint8_t answer = 255;
  for (;;) {
    if (KeyAvailable()) {
      answer = ReadKeyCode();
      break;
    }
    GiveUpTimeSlice();
    std::int32_t t = TimeOfDayMs();
    if (t > deadline || t < t0) break;  // time is up, or midnight has passed
  }
  KeyboardEndWait();
  return answer;
}

bool KeyAvailable() {
  GiveUpTimeSlice();
  return KeyWaiting();
}

std::uint8_t ReadKeyCode() {
  std::uint8_t code = ReadKeyByte();
  if (code != 0) return code;
  return static_cast<std::uint8_t>(ReadKeyByte() + 142);
}

// The slice is given up by sleeping, so that a wait does not spin the
// processor.
void GiveUpTimeSlice() {
  PresentScreenNow();  // a resized terminal is redrawn during a wait too
  Clock.SleepMs(TimeSliceMs);
}

std::int32_t TimeOfDayMs() {
  LocalTime now = Clock.Now();
  return now.Hour * 3600000 + now.Minute * 60000 + now.Second * 1000 + now.Hundredths * 10;
}

void StopWithMessage(std::string_view text) {
  ShowMessage(text);
  EndRunShown(text);
}
