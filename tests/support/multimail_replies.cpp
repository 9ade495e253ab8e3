#include "support/multimail_replies.h"

#include <chrono>
#include <filesystem>
#include <functional>

#include "support/multimail_session.h"
#include "support/scratch.h"
#include "support/shell_run.h"
#include "support/wait_for.h"

namespace fs = std::filesystem;

namespace {

// The editor MultiMail runs with the reply's file: it keeps the quoted text,
// writes the prepared reply N (N counts the calls) over it and dates the
// file ahead, since MultiMail takes a file whose time did not change for an
// unedited letter.
const char* const EditorScript =
    "#!/bin/sh\n"
    "n=0\n"
    "while [ -e \"$HOME/quoted.$n\" ]; do n=$((n + 1)); done\n"
    "cp \"$1\" \"$HOME/quoted.$n\"\n"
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

}  // namespace

MultiMailReplyRun WriteMultiMailReplies(const std::string& packet, const std::string& reply_dir,
                                        const std::string& area, const std::vector<MultiMailReply>& replies,
                                        int budget_ms) {
  MultiMailReplyRun run;
  MultiMailSession mm;
  WriteExecutable(mm.Home / "editor", EditorScript);
  for (std::size_t i = 0; i < replies.size(); ++i)
    WriteFileBytes(mm.Home / ("reply." + std::to_string(i)), replies[i].Text);
  StartMultiMail(mm, packet,
                 {{"editor", mm.Home / "editor"}, {"ReplyDir", reply_dir}, {"UseTaglines", "No"},
                  {"AutoSaveReplies", "Yes"}});
  if (!mm.Error.empty()) {
    run.Error = mm.Error;
    return run;
  }
  Driver d{mm, std::chrono::steady_clock::now() + std::chrono::milliseconds(budget_ms), ""};
  const std::string letter_list = "in " + area + ", by number";
  d.Step({}, "Area#", "the area list");
  d.Step({"-l", "|"}, "Filter", "the area filter");
  SendKeysTmux(mm.Terminal, {"-l", area});
  d.Step({"Enter"}, "All Areas | " + area, "the area list narrowed to the area");
  d.Step({"Enter"}, letter_list, "the area's letter list");
  for (std::size_t i = 0; i < replies.size() && d.Error.empty(); ++i) {
    const MultiMailReply& r = replies[i];
    const std::string which = "reply " + std::to_string(i + 1) + " (to " + std::to_string(r.Number) + ")";
    if (!d.BackTo(letter_list, which + ", back in the letter list")) break;
    std::vector<std::string> keys = {"Home"};
    for (int down = 0; down < r.Position; ++down) keys.push_back("Down");
    SendKeysTmux(mm.Terminal, keys);
    d.Step({"Enter"}, "Msg#: " + std::to_string(r.Number) + " ", which + ", the letter opened");
    d.Step({"R"}, "Reply goes to area", which + ", the area asked");
    d.Step({"Enter"}, "Subj: ", which + ", the header box");
    d.Step({"Enter"}, "Make letter private?", which + ", private or not");
    std::string quoted = mm.Home / ("quoted." + std::to_string(i));
    if (!d.Error.empty()) break;
    SendKeysTmux(mm.Terminal, {r.Private ? "y" : "n"});
    if (!WaitFor([&] { return PathExists(quoted); }, d.LeftMs())) {
      d.Error = which + ": the editor was not started; the screen:\n" + d.Screen();
      break;
    }
    // Back in the letter, the reply kept (MultiMail asks to cancel a letter
    // it takes for unedited).
    d.Step({}, "Msg#: " + std::to_string(r.Number) + " ", which + ", back in the letter");
    if (d.Error.empty() && d.Screen().find("Cancel this letter?") != std::string::npos)
      d.Error = which + ": MultiMail took the reply for unedited";
    run.Quoted.push_back(ReadFileBytes(quoted));
  }
  // Out of the area list, MultiMail saves the replies and ends.
  if (d.BackTo("All Areas", "the area list again")) {
    SendKeysTmux(mm.Terminal, {"Escape"});
    bool ended = WaitFor(
        [&] { return RunShell("tmux -L " + ShellQuote(mm.Terminal.Socket) + " has-session").ExitCode != 0; },
        d.LeftMs());
    if (!ended) d.Error = "MultiMail did not end; the screen:\n" + d.Screen();
    // The server ended with it; only its socket is left.
    if (ended) {
      std::error_code ignored;
      fs::remove(mm.Terminal.SocketPath, ignored);
      mm.Terminal.Started = false;
    }
  }
  run.Error = d.Error;
  return run;
}
