#pragma once
// Running a command in a real terminal for whole-program tests: a tmux
// server on a socket of its own, a detached session of a given size, screen
// captures with colours, keys sent, and waits with a deadline. The session's
// destructor kills only its own server.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct TmuxCell {
  std::string Glyph;  // UTF-8
  int Fg = -1;        // ANSI colour 0-15 (8-15 the bright ones); -1 the default
  int Bg = -1;
  bool Blink = false;
};

struct TmuxScreen {
  std::vector<std::vector<TmuxCell>> Rows;  // rows of cells as captured
  // Plain text of a row, from 1; empty past the last row.
  std::string Row(int row) const;
  // The cell at column, row (from 1); a default cell outside the capture.
  TmuxCell At(int column, int row) const;
  bool Contains(std::string_view text) const;
};

struct TmuxSession {
  std::string Socket;      // the -L name, unique to the process and session
  std::string SocketPath;  // where the server made it
  bool Started = false;
  TmuxSession() = default;
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;
  ~TmuxSession();
};

bool TmuxAvailable();
// Starts `sh -c shell_command` in a detached session of columns x rows.
bool StartTmux(TmuxSession& session, const std::string& shell_command, int columns = 80, int rows = 25);
TmuxScreen CaptureTmux(const TmuxSession& session);
// The rows scrolled off the top first, then the visible ones: row 1 is the
// first row the session ever showed, wherever later line feeds moved it.
TmuxScreen CaptureTmuxWithHistory(const TmuxSession& session);
// The cursor in the rows of CaptureTmuxWithHistory: column and row from 1.
std::pair<int, int> TmuxCursorWithHistory(const TmuxSession& session);
// tmux key names or literal text, as send-keys takes them.
void SendKeysTmux(const TmuxSession& session, const std::vector<std::string>& keys);
// A format of tmux's display-message, such as "#{cursor_flag}".
std::string TmuxFormat(const TmuxSession& session, const std::string& format);
// Captures until the predicate holds or deadline_ms passed; the last capture in last.
bool WaitUntilTmux(const TmuxSession& session, const std::function<bool(const TmuxScreen&)>& holds,
                   int deadline_ms, TmuxScreen* last = nullptr);
bool WaitForTmuxText(const TmuxSession& session, std::string_view text, int deadline_ms);
void StopTmux(TmuxSession& session);

// Runs a program (no shell) and gives its exit status and standard output.
int RunAndCapture(const std::vector<std::string>& argv, std::string* output = nullptr);
