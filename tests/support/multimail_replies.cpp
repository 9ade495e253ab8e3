#include "support/multimail_replies.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "support/multimail_session.h"
#include "support/scratch.h"
#include "support/shell_run.h"
#include "support/wait_for.h"

namespace fs = std::filesystem;

namespace {

// The editor MultiMail runs with the reply's file: it keeps the quoted text
// (none for a new letter, whose file does not exist yet), writes the
// prepared reply N (N counts the calls) over it and dates the file ahead,
// since MultiMail takes a file whose time did not change for an unedited
// letter.
const char* const EditorScript =
    "#!/bin/sh\n"
    "n=0\n"
    "while [ -e \"$HOME/quoted.$n\" ]; do n=$((n + 1)); done\n"
    "cp \"$1\" \"$HOME/quoted.$n\" 2>/dev/null || : >\"$HOME/quoted.$n\"\n"
    "cp \"$HOME/reply.$n\" \"$1\"\n"
    "touch -d \"@$(( $(date +%s) + 5 ))\" \"$1\"\n";

struct Driver {
  MultiMailSession& Mm;
  std::chrono::steady_clock::time_point End;
  std::string Error;

  int LeftMs() const {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(End - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
  }
  std::string Screen() const {
    TmuxScreen s = CaptureTmux(Mm.Terminal);
    std::string text;
    for (int row = 1; row <= static_cast<int>(s.Rows.size()); ++row) text += s.Row(row) + "\n";
    return text;
  }
  // Sends the keys, then waits for the text; false (and the reason kept)
  // when it did not show in time.
  bool Step(const std::vector<std::string>& keys, const std::string& wanted, const std::string& what) {
    if (!Error.empty()) return false;
    if (!keys.empty()) SendKeysTmux(Mm.Terminal, keys);
    if (WaitForTmuxText(Mm.Terminal, wanted, LeftMs())) return true;
    Error = what + ": \"" + wanted + "\" did not show; the screen:\n" + Screen();
    return false;
  }
  // Escape until the text shows (each Escape backs out one screen).
  bool BackTo(const std::string& wanted, const std::string& what) {
    for (int i = 0; i < 4 && Error.empty(); ++i) {
      if (WaitForTmuxText(Mm.Terminal, wanted, 1000)) return true;
      SendKeysTmux(Mm.Terminal, {"Escape"});
    }
    return Step({}, wanted, what);
  }
};


// The private HOME with the editor and the texts it is to write, in turn,
// and MultiMail started on the packet; "" when it runs.
std::string StartForWriting(MultiMailSession& mm, const std::string& packet,
                            std::vector<std::pair<std::string, std::string>> settings,
                            const std::vector<std::string>& texts) {
  WriteExecutable(mm.Home / "editor", EditorScript);
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (!PathExists(mm.Home / ("reply." + std::to_string(i)))) WriteFileBytes(mm.Home / ("reply." + std::to_string(i)), texts[i]);
  settings.insert(settings.end(), {{"editor", mm.Home / "editor"}, {"UseTaglines", "No"}, {"AutoSaveReplies", "Yes"}});
  StartMultiMail(mm, packet, settings);
  return mm.Error;
}

// The area list narrowed by its filter to the area, which is highlighted.
void FilterAreas(Driver& d, const std::string& area) {
  d.Step({}, "Area#", "the area list");
  d.Step({"-l", "|"}, "Filter", "the area filter");
  SendKeysTmux(d.Mm.Terminal, {"-l", area});
  d.Step({"Enter"}, "All Areas | " + area, "the area list narrowed to the area");
}

// Waits for the editor's n-th call; the text MultiMail gave it.
std::string Edited(Driver& d, int n, const std::string& which) {
  std::string quoted = d.Mm.Home / ("quoted." + std::to_string(n));
  if (!d.Error.empty()) return "";
  if (!WaitFor([&] { return PathExists(quoted); }, d.LeftMs())) {
    d.Error = which + ": the editor was not started; the screen:\n" + d.Screen();
    return "";
  }
  return ReadFileBytes(quoted);
}

// Out of the area list, MultiMail saves the replies and ends.
void QuitMultiMail(Driver& d) {
  if (!d.BackTo("All Areas", "the area list again")) return;
  SendKeysTmux(d.Mm.Terminal, {"Escape"});
  bool ended = WaitFor(
      [&] { return RunShell("tmux -L " + ShellQuote(d.Mm.Terminal.Socket) + " has-session").ExitCode != 0; },
      d.LeftMs());
  if (!ended) {
    d.Error = "MultiMail did not end; the screen:\n" + d.Screen();
    return;
  }
  // The server ended with it; only its socket is left.
  std::error_code ignored;
  fs::remove(d.Mm.Terminal.SocketPath, ignored);
  d.Mm.Terminal.Started = false;
}

// Writes the replies to letters of the open area's letter list; the
// editor's calls before them: edited.
void WriteReplies(Driver& d, const std::string& area, const std::vector<MultiMailReply>& replies, int edited,
                  MultiMailReplyRun& run) {
  const std::string letter_list = "in " + area + ", by number";
  for (std::size_t i = 0; i < replies.size() && d.Error.empty(); ++i) {
    const MultiMailReply& r = replies[i];
    const std::string which = "reply " + std::to_string(i + 1) + " (to " + std::to_string(r.Number) + ")";
    if (!d.BackTo(letter_list, which + ", back in the letter list")) break;
    std::vector<std::string> keys = {"Home"};
    for (int down = 0; down < r.Position; ++down) keys.push_back("Down");
    SendKeysTmux(d.Mm.Terminal, keys);
    d.Step({"Enter"}, "Msg#: " + std::to_string(r.Number) + " ", which + ", the letter opened");
    d.Step({"R"}, "Reply goes to area", which + ", the area asked");
    d.Step({"Enter"}, "Subj: ", which + ", the header box");
    d.Step({"Enter"}, "Make letter private?", which + ", private or not");
    if (!d.Error.empty()) break;
    SendKeysTmux(d.Mm.Terminal, {r.Private ? "y" : "n"});
    std::string quoted = Edited(d, edited + static_cast<int>(i), which);
    // Back in the letter, the reply kept (MultiMail asks to cancel a letter
    // it takes for unedited).
    d.Step({}, "Msg#: " + std::to_string(r.Number) + " ", which + ", back in the letter");
    if (d.Error.empty() && d.Screen().find("Cancel this letter?") != std::string::npos)
      d.Error = which + ": MultiMail took the reply for unedited";
    run.Quoted.push_back(quoted);
  }
}

}  // namespace

MultiMailReplyRun WriteMultiMailReplies(const std::string& packet, const std::string& reply_dir,
                                        const std::string& area, const std::vector<MultiMailReply>& replies,
                                        int budget_ms) {
  MultiMailReplyRun run;
  MultiMailSession mm;
  std::vector<std::string> texts;
  for (const MultiMailReply& r : replies) texts.push_back(r.Text);
  run.Error = StartForWriting(mm, packet, {{"ReplyDir", reply_dir}}, texts);
  if (!run.Error.empty()) return run;
  Driver d{mm, std::chrono::steady_clock::now() + std::chrono::milliseconds(budget_ms), ""};
  FilterAreas(d, area);
  d.Step({"Enter"}, "in " + area + ", by number", "the area's letter list");
  WriteReplies(d, area, replies, 0, run);
  QuitMultiMail(d);
  run.Error = d.Error;
  return run;
}

MultiMailReplyRun SpendADayInMultiMail(MultiMailSession& mm, const std::string& packet, const std::string& packet_dir,
                                       const std::string& area, const std::vector<int>& reads,
                                       const std::vector<MultiMailReply>& replies, int budget_ms) {
  MultiMailReplyRun run;
  int edited = 0;  // the editor's calls on the days before
  while (PathExists(mm.Home / ("quoted." + std::to_string(edited)))) ++edited;
  std::vector<std::string> texts(edited);
  for (const MultiMailReply& r : replies) texts.push_back(r.Text);
  run.Error = StartForWriting(mm, packet, {{"PacketDir", packet_dir}}, texts);
  if (!run.Error.empty()) return run;
  Driver d{mm, std::chrono::steady_clock::now() + std::chrono::milliseconds(budget_ms), ""};
  const std::string letter_list = "in " + area + ", by number";
  FilterAreas(d, area);
  d.Step({"Enter"}, letter_list, "the area's letter list");
  for (int position : reads) {
    const std::string which = "reading letter " + std::to_string(position + 1);
    if (!d.BackTo(letter_list, which + ", from the letter list")) break;
    std::vector<std::string> keys = {"Home"};
    for (int down = 0; down < position; ++down) keys.push_back("Down");
    SendKeysTmux(mm.Terminal, keys);
    d.Step({"Enter"}, "Msg#: ", which);
  }
  WriteReplies(d, area, replies, edited, run);
  QuitMultiMail(d);
  run.Error = d.Error;
  return run;
}

std::string MultiMailScreen(MultiMailSession& mm, const std::string& packet, const std::string& packet_dir,
                            const std::string& wanted, int budget_ms) {
  StartMultiMail(mm, packet, {{"PacketDir", packet_dir}});
  if (!mm.Error.empty()) return "";
  Driver d{mm, std::chrono::steady_clock::now() + std::chrono::milliseconds(budget_ms), ""};
  d.Step({}, wanted, "the first screen");
  // Drawn whole: the same twice in a row.
  std::string screen = d.Screen(), before;
  while (d.Error.empty() && screen != before && d.LeftMs() > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    before = screen;
    screen = d.Screen();
  }
  StopTmux(mm.Terminal);
  return screen;
}

MultiMailReplyRun WriteMultiMailLetter(const std::string& packet, const std::string& reply_dir,
                                       const std::string& area, const MultiMailLetter& letter, int budget_ms) {
  MultiMailReplyRun run;
  MultiMailSession mm;
  run.Error = StartForWriting(mm, packet, {{"ReplyDir", reply_dir}}, {letter.Text});
  if (!run.Error.empty()) return run;
  Driver d{mm, std::chrono::steady_clock::now() + std::chrono::milliseconds(budget_ms), ""};
  FilterAreas(d, area);
  // "E" enters a letter in the highlighted area: the header box opens on
  // the subject; the To above it takes the first key typed in place of "All".
  d.Step({"E"}, "Subj: ", "the new letter's header box");
  if (d.Error.empty()) {
    SendKeysTmux(mm.Terminal, {"Up"});
    SendKeysTmux(mm.Terminal, {"-l", letter.To});
    d.Step({}, "To: " + letter.To, "the To typed");
  }
  d.Step({"Enter"}, "Subj: ", "the subject next");
  if (d.Error.empty()) SendKeysTmux(mm.Terminal, {"-l", letter.Subject});
  d.Step({}, "Subj: " + letter.Subject, "the subject typed");
  d.Step({"Enter"}, "Make letter private?", "private or not");
  if (d.Error.empty()) SendKeysTmux(mm.Terminal, {"n"});
  run.Quoted.push_back(Edited(d, 0, "the new letter"));
  d.Step({}, "All Areas | " + area, "back in the area list");
  if (d.Error.empty() && d.Screen().find("Cancel this letter?") != std::string::npos)
    d.Error = "MultiMail took the letter for unedited";
  QuitMultiMail(d);
  run.Error = d.Error;
  return run;
}
