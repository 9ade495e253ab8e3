#include "support/multimail_session.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string Tmux(const std::string& socket) { return "env -u TMUX timeout 10 tmux -L " + ShellQuote(socket) + " "; }

// The keys of the .mmailrc that make the display predictable: every area and
// every letter shown, in number order, no colours, no mouse.
void ConfigureMultiMail(const std::string& rc) {
  const std::vector<std::pair<std::string, std::string>> wanted = {
      {"UseColors", "No"}, {"AreaMode", "All"}, {"LetterMode", "All"},
      {"LetterSort", "Number"}, {"Mouse", "No"}, {"ExpertMode", "Yes"},
  };
  std::istringstream in(ReadFileBytes(rc));
  std::string out, line;
  while (std::getline(in, line)) {
    for (const auto& [key, value] : wanted)
      if (line.rfind(key + ":", 0) == 0) line = key + ": " + value;
    out += line + "\n";
  }
  WriteFileBytes(rc, out);
}

}  // namespace

std::string MultiMailMissing() {
  if (RunShell("command -v mm").ExitCode != 0) return "MultiMail (mm, Debian package multimail) is not installed";
  if (RunShell("command -v tmux").ExitCode != 0) return "tmux is not installed";
  return "";
}

MultiMailSession::MultiMailSession(const std::string& packet) {
  static std::atomic<int> counter{0};
  Socket = "zt-mm-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  std::string home = ShellQuote(Home.Path);
  // The first start writes a default .mmailrc and its directories.
  RunShell("printf 'n\\n' | HOME=" + home + " timeout 10 mm " + ShellQuote(Home / "none.qwk"));
  ConfigureMultiMail(Home / ".mmailrc");
  std::string command = "env HOME=" + home + " mm " + ShellQuote(packet);
  ShellResult r = RunShell(Tmux(Socket) + "-f /dev/null new-session -d -x 100 -y 60 " + ShellQuote(command));
  Started = r.ExitCode == 0;
}

MultiMailSession::~MultiMailSession() {
  if (Started) RunShell(Tmux(Socket) + "kill-server");
}

std::string MultiMailSession::Screen() { return RunShell(Tmux(Socket) + "capture-pane -p").Out; }

std::string MultiMailSession::WaitFor(const std::function<bool(const std::string&)>& test, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  std::string screen;
  while (Started) {
    screen = Screen();
    if (test(screen) || std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return screen;
}

std::string MultiMailSession::WaitForText(const std::string& text, int timeout_ms) {
  return WaitFor([&](const std::string& s) { return s.find(text) != std::string::npos; }, timeout_ms);
}

void MultiMailSession::Keys(const std::string& keys) { RunShell(Tmux(Socket) + "send-keys " + keys); }
