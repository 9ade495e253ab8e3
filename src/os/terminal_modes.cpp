#include "os/terminal_modes.h"

#include <cerrno>
#include <cstring>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "os/std_streams.h"

volatile std::sig_atomic_t TerminalResized = 0;

namespace {

termios SavedModes;
volatile std::sig_atomic_t ModesSaved = 0;
char RestoreText[64];
volatile std::sig_atomic_t RestoreTextLength = 0;

// Whom kill() gets: the program, or minus it for its process group; 0: none.
volatile std::sig_atomic_t ForwardPid = 0;

struct sigaction Previous[4];
bool Installed = false;

// Only async-signal-safe calls here: kill, waitpid, write, tcsetattr, _exit.
void OnEndingSignal(int sig) {
  if (ForwardPid != 0) {
    pid_t target = ForwardPid;
    pid_t pid = target < 0 ? -target : target;
    ::kill(target, sig);
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (RestoreTextLength > 0) WriteAll(1, std::string_view(RestoreText, static_cast<std::size_t>(RestoreTextLength)));
  if (ModesSaved) ::tcsetattr(0, TCSANOW, &SavedModes);
  ::_exit(128 + sig);
}

void OnResize(int) { TerminalResized = 1; }

}  // namespace

sigset_t EndingSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : EndingSignals) sigaddset(&set, sig);
  return set;
}

void SaveTerminalModes() {
  if (ModesSaved) return;
  if (::tcgetattr(0, &SavedModes) == 0) ModesSaved = 1;
}

void RestoreTerminalModes() {
  if (!ModesSaved) return;
  ::tcsetattr(0, TCSANOW, &SavedModes);
  ModesSaved = 0;
}

void SetSignalRestoreText(std::string_view text) {
  sigset_t set = EndingSignalSet(), old;
  ::sigprocmask(SIG_BLOCK, &set, &old);
  std::size_t n = text.size() < sizeof RestoreText ? text.size() : sizeof RestoreText - 1;
  std::memcpy(RestoreText, text.data(), n);
  RestoreTextLength = static_cast<std::sig_atomic_t>(n);
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

bool InstallSignalHandlers() {
  if (Installed) return false;
  struct sigaction ending {};
  ending.sa_handler = OnEndingSignal;
  ending.sa_mask = EndingSignalSet();
  for (int i = 0; i < 3; ++i) {
    ::sigaction(EndingSignals[i], nullptr, &Previous[i]);
    // A signal ignored by whoever started us (nohup, a background job) stays ignored.
    if (Previous[i].sa_handler != SIG_IGN) ::sigaction(EndingSignals[i], &ending, nullptr);
  }
  struct sigaction resize {};
  resize.sa_handler = OnResize;
  resize.sa_flags = SA_RESTART;
  sigemptyset(&resize.sa_mask);
  ::sigaction(SIGWINCH, &resize, &Previous[3]);
  Installed = true;
  return true;
}

void RemoveSignalHandlers() {
  if (!Installed) return;
  for (int i = 0; i < 3; ++i) ::sigaction(EndingSignals[i], &Previous[i], nullptr);
  ::sigaction(SIGWINCH, &Previous[3], nullptr);
  Installed = false;
}

void ForwardEndingSignalsTo(int pid, bool group) { ForwardPid = pid > 0 && group ? -pid : pid; }

void HoldEndingSignals(bool hold) {
  sigset_t set = EndingSignalSet();
  ::sigprocmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

void WriteTerminal(std::string_view text) {
  sigset_t set = EndingSignalSet(), old;
  ::sigprocmask(SIG_BLOCK, &set, &old);
  WriteAll(1, text);
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
}
