#include "terminal/terminal.h"

#include <cstdint>
#include <string>

#include "os/clock.h"
#include "os/files.h"
#include "os/environment.h"
#include "os/terminal_io.h"
#include "os/terminal_modes.h"

namespace {
constexpr std::int64_t PictureIntervalMs = 33;
// A terminal one row short of the picture still shows all but the frame's
// bottom row, which holds nothing else.
constexpr int MinimumRows = PictureRows - 1;

struct Presenter {
  bool Active = false;
  PictureSource Source = nullptr;
  void (*Sink)(std::string_view) = nullptr;
  bool RealTerminal = false;
  TerminalPicture Shown{};
  TerminalPicture Next{};
  bool ShownValid = false;
  bool Dirty = false;
  std::int64_t LastMs = 0;
  int Columns = PictureColumns;
  int Rows = PictureRows;
  std::string Out;
};
Presenter Presenting;

// The picture's last row on this terminal.
int LastShownRow() { return Presenting.Rows < PictureRows ? Presenting.Rows : PictureRows; }

// Attributes reset, the cursor shown at column 1 of the picture's last row
// and a line feed: what follows the run (a message, the shell's prompt)
// starts below the picture, which scrolls up when the terminal has no row
// below it.
std::string BelowPictureText() { return "\x1b[0m\x1b[" + std::to_string(LastShownRow()) + ";1H\x1b[?25h\r\n"; }

void Present() {
  if (TerminalResized) {
    TerminalResized = 0;
    if (Presenting.RealTerminal) {
      OutputTerminalSize(Presenting.Columns, Presenting.Rows);
      SetSignalRestoreText(BelowPictureText());
    }
    Presenting.ShownValid = false;
  }
  Presenting.Source(Presenting.Next);
  Presenting.Out.clear();
  if (Presenting.Columns > 0 && Presenting.Rows > 0) RenderPicture(Presenting.ShownValid ? &Presenting.Shown : nullptr, Presenting.Next, Presenting.Columns, Presenting.Rows, Presenting.Out);
  if (!Presenting.Out.empty()) Presenting.Sink(Presenting.Out);
  Presenting.Shown = Presenting.Next;
  Presenting.ShownValid = true;
  Presenting.Dirty = false;
  Presenting.LastMs = Clock.MonotonicMs();
}

void Open(PictureSource source, void (*sink)(std::string_view)) {
  Presenting.Active = true;
  BeforeFileReadHook = TerminalCatchUp;
  Presenting.Source = source;
  Presenting.Sink = sink;
  Presenting.ShownValid = false;
  Presenting.Dirty = true;
  Presenting.LastMs = Clock.MonotonicMs() - PictureIntervalMs;
  Presenting.Out.reserve(64 * 1024);
  TerminalResized = 0;
}
}  // namespace

bool TerminalFits() {
  if (!OutputIsTerminal()) return false;
  std::optional<std::string> term = EnvironmentValue("TERM");
  if (!term || term->empty() || *term == "dumb") return false;
  int columns = 0, rows = 0;
  return OutputTerminalSize(columns, rows) && columns >= PictureColumns && rows >= MinimumRows;
}

void TerminalOpen(PictureSource source) {
  Open(source, WriteTerminal);
  Presenting.RealTerminal = true;
  if (!OutputTerminalSize(Presenting.Columns, Presenting.Rows)) Presenting.Columns = PictureColumns, Presenting.Rows = PictureRows;
  // A signal leaves the last picture standing and puts the prompt below it.
  SetSignalRestoreText(BelowPictureText());
}

void TerminalOpenForTests(PictureSource source, int columns, int rows, void (*sink)(std::string_view)) {
  Open(source, sink);
  Presenting.RealTerminal = false;
  Presenting.Columns = columns;
  Presenting.Rows = rows;
}

void TerminalResizeForTests(int columns, int rows) {
  Presenting.Columns = columns;
  Presenting.Rows = rows;
  TerminalResized = 1;
}

void TerminalChanged() {
  if (!Presenting.Active) return;
  Presenting.Dirty = true;
  if (TerminalResized || Clock.MonotonicMs() - Presenting.LastMs >= PictureIntervalMs) Present();
}

void TerminalPresentNow() {
  if (Presenting.Active && (Presenting.Dirty || TerminalResized)) Present();
}

void TerminalCatchUp() {
  if (Presenting.Active && Presenting.Dirty && Clock.MonotonicMs() - Presenting.LastMs >= PictureIntervalMs) Present();
}

void TerminalClose() {
  if (!Presenting.Active) return;
  TerminalPresentNow();
  Presenting.Sink(BelowPictureText());
  SetSignalRestoreText("");
  Presenting.Active = false;
  BeforeFileReadHook = nullptr;
  Presenting.Source = nullptr;
  Presenting.Sink = nullptr;
}

bool TerminalActive() { return Presenting.Active; }
