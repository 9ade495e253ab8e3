#include "dos/terminal.h"

#include <cstdint>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

#include "dos/clock.h"
#include "dos/environment.h"
#include "dos/terminal_modes.h"

namespace {
constexpr std::int64_t PictureIntervalMs = 33;
constexpr char ResetText[] = "\x1b[0m\x1b[?25h";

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
Presenter P;

bool QuerySize(int& columns, int& rows) {
  winsize ws{};
  if (::ioctl(1, TIOCGWINSZ, &ws) != 0) return false;
  columns = ws.ws_col;
  rows = ws.ws_row;
  return true;
}

void Present() {
  if (TerminalResized) {
    TerminalResized = 0;
    if (P.RealTerminal) QuerySize(P.Columns, P.Rows);
    P.ShownValid = false;
  }
  P.Source(P.Next);
  P.Out.clear();
  if (P.Columns > 0 && P.Rows > 0) RenderPicture(P.ShownValid ? &P.Shown : nullptr, P.Next, P.Columns, P.Rows, P.Out);
  if (!P.Out.empty()) P.Sink(P.Out);
  P.Shown = P.Next;
  P.ShownValid = true;
  P.Dirty = false;
  P.LastMs = Clock.MonotonicMs();
}

void Open(PictureSource source, void (*sink)(std::string_view)) {
  P.Active = true;
  P.Source = source;
  P.Sink = sink;
  P.ShownValid = false;
  P.Dirty = true;
  P.LastMs = Clock.MonotonicMs() - PictureIntervalMs;
  P.Out.reserve(64 * 1024);
  TerminalResized = 0;
}
}  // namespace

bool SysTerminalFits() {
  if (!::isatty(1)) return false;
  std::optional<std::string> term = SysGetEnv("TERM");
  if (!term || term->empty() || *term == "dumb") return false;
  int columns = 0, rows = 0;
  return QuerySize(columns, rows) && columns >= PictureColumns && rows >= PictureRows;
}

void SysTerminalOpen(PictureSource source) {
  Open(source, SysWriteTerminal);
  P.RealTerminal = true;
  if (!QuerySize(P.Columns, P.Rows)) P.Columns = PictureColumns, P.Rows = PictureRows;
  // A signal leaves the last picture standing and puts the prompt below it.
  SysSetSignalRestoreText("\x1b[0m\x1b[25;1H\x1b[?25h\r\n");
}

void SysTerminalOpenForTests(PictureSource source, int columns, int rows, void (*sink)(std::string_view)) {
  Open(source, sink);
  P.RealTerminal = false;
  P.Columns = columns;
  P.Rows = rows;
}

void SysTerminalResizeForTests(int columns, int rows) {
  P.Columns = columns;
  P.Rows = rows;
  TerminalResized = 1;
}

void SysTerminalChanged() {
  if (!P.Active) return;
  P.Dirty = true;
  if (TerminalResized || Clock.MonotonicMs() - P.LastMs >= PictureIntervalMs) Present();
}

void SysTerminalPresentNow() {
  if (P.Active && (P.Dirty || TerminalResized)) Present();
}

void SysTerminalCatchUp() {
  if (P.Active && P.Dirty && Clock.MonotonicMs() - P.LastMs >= PictureIntervalMs) Present();
}

void SysTerminalRepaintInFull() {
  if (!P.Active) return;
  P.ShownValid = false;
  P.Dirty = true;
}

void SysTerminalClose() {
  if (!P.Active) return;
  SysTerminalPresentNow();
  std::string text;
  const TerminalPicture& last = P.Shown;
  if (last.CursorColumn >= 1 && last.CursorColumn <= P.Columns && last.CursorRow >= 1 && last.CursorRow <= P.Rows) {
    text = "\x1b[" + std::to_string(last.CursorRow) + ";" + std::to_string(last.CursorColumn) + "H";
  }
  text += ResetText;
  P.Sink(text);
  SysSetSignalRestoreText("");
  P.Active = false;
  P.Source = nullptr;
  P.Sink = nullptr;
}

bool SysTerminalActive() { return P.Active; }
