#include "support/multimail_session.h"

#include <sstream>
#include <utility>
#include <vector>

#include "os/charset_convert.h"
#include "support/shell_run.h"

namespace {

// The keys of the .mmailrc that make the display predictable. Every one must
// be in the file that mm wrote, or the display would be mm's default.
std::string ConfigureMultiMail(const std::string& rc,
                               const std::vector<std::pair<std::string, std::string>>& settings) {
  std::vector<std::pair<std::string, std::string>> wanted = {
      {"UseColors", "No"}, {"AreaMode", "All"}, {"LetterMode", "All"},
      {"LetterSort", "Number"}, {"Mouse", "No"}, {"ExpertMode", "Yes"},
  };
  wanted.insert(wanted.end(), settings.begin(), settings.end());
  std::istringstream in(ReadFileBytes(rc));
  std::string out, line;
  std::vector<bool> seen(wanted.size());
  while (std::getline(in, line)) {
    for (std::size_t i = 0; i < wanted.size(); ++i)
      if (line.rfind(wanted[i].first + ":", 0) == 0) {
        line = wanted[i].first + ": " + wanted[i].second;
        seen[i] = true;
      }
    out += line + "\n";
  }
  for (std::size_t i = 0; i < wanted.size(); ++i)
    if (!seen[i]) return rc + " has no " + wanted[i].first + " line";
  WriteFileBytes(rc, out);
  return "";
}

}  // namespace

std::string MultiMailMissing() {
  if (RunShell("command -v mm").ExitCode != 0) return "MultiMail (mm, Debian package multimail) is not installed";
  if (!TmuxAvailable()) return "tmux is not installed";
  return "";
}

void StartMultiMail(MultiMailSession& mm, const std::string& packet,
                    const std::vector<std::pair<std::string, std::string>>& settings, const std::string& wrapper,
                    int columns) {
  std::string home = ShellQuote(mm.Home.Path);
  // The first start writes a default .mmailrc and its directories, asks
  // whether to edit it, and then fails for want of a terminal.
  RunShell("printf 'n\\n' | HOME=" + home + " timeout 10 mm " + ShellQuote(mm.Home / "none.qwk"));
  mm.Error = ConfigureMultiMail(mm.Home / ".mmailrc", settings);
  if (!mm.Error.empty()) return;
  // A short ESCDELAY: Escape takes curses a second otherwise.
  std::string run = wrapper.empty() ? "exec mm" : "exec " + wrapper + " mm";
  if (!StartTmux(mm.Terminal, "HOME=" + home + " ESCDELAY=25 " + run + (packet.empty() ? "" : " " + ShellQuote(packet)),
                 columns, 60))
    mm.Error = "tmux did not start";
}

std::string Utf8FromLatin1(const std::string& text) {
  std::string out;
  ConvertToUtf8("ISO-8859-1", text, out);  // every byte is a Latin-1 character
  return out;
}
