#include "os/temporary_on_signal.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <string>
#include <unistd.h>

#include "os/fault_seam.h"
#include "os/terminal_modes.h"

namespace {
char TemporaryPath[4096];
volatile std::sig_atomic_t HavePath = 0;
bool Installed = false;

// Only async-signal-safe calls: unlink and _exit.
void OnEndingSignal(int) {
  if (HavePath) ::unlink(TemporaryPath);
  ::_exit(1);
}

}  // namespace

bool RemoveOnEndingSignal(std::string_view path) {
  if (path.size() >= sizeof TemporaryPath) return false;
  sigset_t set = EndingSignalSet(), old;
  ::pthread_sigmask(SIG_BLOCK, &set, &old);
  std::memcpy(TemporaryPath, path.data(), path.size());
  TemporaryPath[path.size()] = '\0';
  HavePath = 1;
  if (!Installed) {
    struct sigaction ending {};
    ending.sa_handler = OnEndingSignal;
    ending.sa_mask = set;
    for (int sig : EndingSignals) {
      struct sigaction previous {};
      ::sigaction(sig, nullptr, &previous);
      if (previous.sa_handler != SIG_IGN) ::sigaction(sig, &ending, nullptr);
    }
    Installed = true;
  }
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return true;
}

void KeepEndingSignalsFromThisThread() {
  sigset_t set = EndingSignalSet();
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void ForgetTemporary() { HavePath = 0; }

OsError RenameTemporary(std::string_view to) {
  std::string target(to);
  if (int e = InjectedOsError(OsOp::Rename, target)) return OsFailure(e, OsOp::Rename, target);
  sigset_t set = EndingSignalSet(), old;
  ::pthread_sigmask(SIG_BLOCK, &set, &old);
  OsError error;
  if (!HavePath) error = OsFailure(ENOENT, OsOp::Rename, target);
  else if (std::rename(TemporaryPath, target.c_str()) != 0) error = OsFailure(OsOp::Rename, target);
  else HavePath = 0;
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return error;
}
