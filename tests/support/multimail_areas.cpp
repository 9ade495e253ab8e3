#include "support/multimail_areas.h"

#include <filesystem>

#include "support/shell_run.h"
#include "support/wait_for.h"

namespace {
bool Wait(MultiMailSteps& s, const std::string& text, const std::string& what) {
  if (!s.Error.empty()) return false;
  if (WaitForTmuxText(s.Mm.Terminal, text, s.Time.LeftMs())) return true;
  s.Error = what + ": \"" + text + "\" did not show; the screen:\n" + MultiMailScreen(s.Mm);
  return false;
}

// Escape until the area list shows.
bool BackToAreas(MultiMailSteps& s) {
  for (int i = 0; i < 4 && s.Error.empty(); ++i) {
    if (WaitForTmuxText(s.Mm.Terminal, "All Areas", 700)) return true;
    SendKeysTmux(s.Mm.Terminal, {"Escape"});
  }
  return Wait(s, "All Areas", "the area list");
}

void Highlight(MultiMailSteps& s, int conference) {
  SendKeysTmux(s.Mm.Terminal, {"Home"});
  for (int i = 0; i <= conference; ++i) SendKeysTmux(s.Mm.Terminal, {"Down"});
}

bool OpenArea(MultiMailSteps& s, int conference, const std::string& area) {
  if (!BackToAreas(s)) return false;
  Highlight(s, conference);
  SendKeysTmux(s.Mm.Terminal, {"Enter"});
  return Wait(s, "in " + area + ", by number", "the letter list of " + area);
}
}  // namespace

std::string MultiMailScreen(const MultiMailSession& mm) {
  TmuxScreen screen = CaptureTmux(mm.Terminal);
  std::string text;
  for (int row = 1; row <= static_cast<int>(screen.Rows.size()); ++row) text += screen.Row(row) + "\n";
  return text;
}

void OpenLettersOfArea(MultiMailSteps& s, int conference, const std::string& area, int count) {
  if (!OpenArea(s, conference, area)) return;
  for (int i = 0; i < count && s.Error.empty(); ++i) {
    SendKeysTmux(s.Mm.Terminal, {"Enter"});
    if (!Wait(s, "(" + std::to_string(i + 1) + " of ", "letter " + std::to_string(i + 1) + " of " + area)) return;
    SendKeysTmux(s.Mm.Terminal, {"Escape"});
    if (!Wait(s, "in " + area + ", by number", "back in the letter list of " + area)) return;
    SendKeysTmux(s.Mm.Terminal, {"Down"});
  }
}

void OpenLetter(MultiMailSteps& s, int conference, const std::string& area, int position) {
  if (!OpenArea(s, conference, area)) return;
  SendKeysTmux(s.Mm.Terminal, {"Home"});
  for (int i = 0; i < position; ++i) SendKeysTmux(s.Mm.Terminal, {"Down"});
  SendKeysTmux(s.Mm.Terminal, {"Enter"});
  Wait(s, "(" + std::to_string(position + 1) + " of ", "letter " + std::to_string(position + 1) + " of " + area);
}

void ChangeArea(MultiMailSteps& s, int conference, bool add) {
  if (!BackToAreas(s)) return;
  Highlight(s, conference);
  SendKeysTmux(s.Mm.Terminal, {add ? "S" : "U"});
  std::string number = std::to_string(conference);
  std::string mark = std::string(add ? "+" : "-") + std::string(6 - number.size(), ' ') + number + "  ";
  Wait(s, mark, std::string(add ? "adding" : "dropping") + " area " + number);
}

void QuitMultiMail(MultiMailSteps& s) {
  if (!BackToAreas(s)) return;
  SendKeysTmux(s.Mm.Terminal, {"Escape"});
  bool ended = WaitFor(
      [&] { return RunShell("tmux -L " + ShellQuote(s.Mm.Terminal.Socket) + " has-session").ExitCode != 0; },
      s.Time.LeftMs());
  if (!ended) {
    s.Error = "MultiMail did not end; the screen:\n" + MultiMailScreen(s.Mm);
    return;
  }
  std::error_code ignored;
  std::filesystem::remove(s.Mm.Terminal.SocketPath, ignored);
  s.Mm.Terminal.Started = false;
}
