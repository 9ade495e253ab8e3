/*
 * Drives a program inside a detached tmux session so that tests can send keys and look at the
 * screen. Commands go through TmuxArgs and RunAndCapture; ParseCapture turns captured text into
 * rows of coloured cells, which the wait functions test repeatedly. StartTmux must succeed first,
 * as it sets the socket name the other session calls use; StopTmux or the destructor ends the
 * server.
 */
#include "support/tmux.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {
std::atomic<int> SessionCount{0};

// Every tmux command is bounded, so that a stuck server cannot hang a test.
std::vector<std::string> TmuxArgs(const TmuxSession& s, std::vector<std::string> rest) {
  // The -L option gives each session a server of its own, so kill-server in StopTmux leaves others
  // alone, and -f /dev/null keeps a user's configuration out.
  std::vector<std::string> argv{"timeout", "10", "tmux", "-u", "-f", "/dev/null", "-L", s.Socket};
  argv.insert(argv.end(), rest.begin(), rest.end());
  return argv;
}

// One cell per UTF-8 character; SGR sequences of the capture set the colours.
void ApplySgr(const std::string& params, TmuxCell& pen) {
  std::vector<int> p;
  // Here -1 means no digit seen yet, so an empty parameter counts as 0: "38;5;196" gives 38, 5 and
  // 196, and an empty string gives a single 0, which resets the pen.
  int n = -1;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      n = (n < 0 ? 0 : n * 10) + (c - '0');
    } else {
      p.push_back(n < 0 ? 0 : n);
      n = -1;
    }
  }
  p.push_back(n < 0 ? 0 : n);
  for (std::size_t i = 0; i < p.size(); ++i) {
    int v = p[i];
    if (v == 0) pen = TmuxCell{};
    else if (v == 5) pen.Blink = true;
    else if (v == 25) pen.Blink = false;
    else if (v >= 30 && v <= 37) pen.Fg = v - 30;
    else if (v >= 90 && v <= 97) pen.Fg = v - 90 + 8;
    else if (v == 39) pen.Fg = -1;
    else if (v >= 40 && v <= 47) pen.Bg = v - 40;
    else if (v >= 100 && v <= 107) pen.Bg = v - 100 + 8;
    else if (v == 49) pen.Bg = -1;
    else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
      (v == 38 ? pen.Fg : pen.Bg) = p[i + 2];
      // Steps over the 5 and the colour number; otherwise the 5 would be taken as blink.
      i += 2;
    }
  }
}

TmuxScreen ParseCapture(const std::string& text) {
  TmuxScreen screen;
  std::vector<TmuxCell> row;
  // The pen is kept across line ends, so a colour set on one row holds on the next until a
  // sequence changes it.
  TmuxCell pen;
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      screen.Rows.push_back(row);
      row.clear();
      ++i;
    } else if (c == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
      // Looks for the byte that ends the sequence. A sequence ending in anything but m is dropped,
      // and one cut off by the end of the text ends the loop.
      std::size_t end = i + 2;
      while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7e)) ++end;
      if (end < text.size() && text[end] == 'm') ApplySgr(text.substr(i + 2, end - i - 2), pen);
      i = end + 1;
    } else {
      // The lead byte gives the length: 0xE2 starts a character of 3 bytes, which becomes one
      // cell.
      std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      TmuxCell cell = pen;
      cell.Glyph = text.substr(i, len);
      row.push_back(cell);
      i += len;
    }
  }
  if (!row.empty()) screen.Rows.push_back(row);
  return screen;
}
}  // namespace

std::string TmuxScreen::Row(int row) const {
  std::string s;
  // Rows count from 1; one outside the screen gives an empty string.
  if (row < 1 || row > static_cast<int>(Rows.size())) return s;
  for (const TmuxCell& c : Rows[row - 1]) s += c.Glyph;
  return s;
}

TmuxCell TmuxScreen::At(int column, int row) const {
  if (row < 1 || row > static_cast<int>(Rows.size())) return {};
  const std::vector<TmuxCell>& r = Rows[row - 1];
  if (column < 1 || column > static_cast<int>(r.size())) return {};
  return r[column - 1];
}

bool TmuxScreen::Contains(std::string_view text) const {
  // Rows are searched one at a time, so text wrapped onto the next row is not found.
  for (int r = 1; r <= static_cast<int>(Rows.size()); ++r)
    if (Row(r).find(text) != std::string::npos) return true;
  return false;
}

int RunAndCapture(const std::vector<std::string>& argv, std::string* output) {
  int pipefd[2];
  if (::pipe(pipefd) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipefd[0]);
  posix_spawn_file_actions_addclose(&actions, pipefd[1]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipefd[1]);
  if (rc != 0) {
    ::close(pipefd[0]);
    return -1;
  }
  char buf[4096];
  ssize_t n;
  // Reads to the end even when output is null, so a full pipe cannot block the child. The end can
  // be seen only because the parent closed its own write end above.
  while ((n = ::read(pipefd[0], buf, sizeof buf)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    if (output) output->append(buf, static_cast<std::size_t>(n));
  }
  ::close(pipefd[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool TmuxAvailable() { return RunAndCapture({"timeout", "10", "tmux", "-V"}) == 0; }

bool StartTmux(TmuxSession& s, const std::string& shell_command, int columns, int rows) {
  // The process id and the counter keep names apart between test processes and between sessions of
  // one process.
  s.Socket = "zt-test-" + std::to_string(::getpid()) + "-" + std::to_string(SessionCount++);
  int rc = RunAndCapture(TmuxArgs(s, {"new-session", "-d", "-x", std::to_string(columns), "-y", std::to_string(rows),
                                   "sh", "-c", shell_command}));
  s.Started = rc == 0;
  if (s.Started) s.SocketPath = TmuxFormat(s, "#{socket_path}");
  return s.Started;
}

TmuxScreen CaptureTmux(const TmuxSession& s) {
  std::string out;
  RunAndCapture(TmuxArgs(s, {"capture-pane", "-p", "-e"}), &out);
  return ParseCapture(out);
}

TmuxScreen CaptureTmuxWithHistory(const TmuxSession& s) {
  std::string out;
  RunAndCapture(TmuxArgs(s, {"capture-pane", "-p", "-e", "-S", "-"}), &out);
  return ParseCapture(out);
}

std::pair<int, int> TmuxCursorWithHistory(const TmuxSession& s) {
  std::string at = TmuxFormat(s, "#{cursor_x} #{cursor_y} #{history_size}");
  int x = -1, y = -1, history = -1;
  if (std::sscanf(at.c_str(), "%d %d %d", &x, &y, &history) != 3) return {-1, -1};
  // tmux counts from 0, with y from the top of the visible screen: x 0 and y 4 with 20 lines of
  // history give column 1, row 25, matching the rows of CaptureTmuxWithHistory.
  return {x + 1, history + y + 1};
}

void SendKeysTmux(const TmuxSession& s, const std::vector<std::string>& keys) {
  std::vector<std::string> rest{"send-keys"};
  rest.insert(rest.end(), keys.begin(), keys.end());
  RunAndCapture(TmuxArgs(s, rest));
}

std::string TmuxFormat(const TmuxSession& s, const std::string& format) {
  std::string out;
  RunAndCapture(TmuxArgs(s, {"display-message", "-p", format}), &out);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

bool WaitUntilTmux(const TmuxSession& s, const std::function<bool(const TmuxScreen&)>& holds, int deadline_ms,
                   TmuxScreen* last) {
  // The condition is tested at least once, even with a deadline of 0, and last receives the latest
  // screen on failure too, so a test can show it.
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_ms);
  for (;;) {
    TmuxScreen screen = CaptureTmux(s);
    bool ok = holds(screen);
    if (last) *last = screen;
    if (ok) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool WaitForTmuxText(const TmuxSession& s, std::string_view text, int deadline_ms) {
  return WaitUntilTmux(s, [&](const TmuxScreen& screen) { return screen.Contains(text); }, deadline_ms);
}

void StopTmux(TmuxSession& s) {
  // Makes a second call do nothing, which the destructor relies on after an explicit stop.
  if (!s.Started) return;
  RunAndCapture(TmuxArgs(s, {"kill-server"}));
  // The server leaves its socket behind.
  if (!s.SocketPath.empty()) ::unlink(s.SocketPath.c_str());
  s.Started = false;
}

TmuxSession::~TmuxSession() { StopTmux(*this); }
