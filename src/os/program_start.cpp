#include "os/program_start.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "os/dos_error.h"
#include "os/dos_file.h"
#include "os/terminal_modes.h"

extern char** environ;

namespace {

constexpr int ExitedPollMs = 100;

std::uint16_t StatusOf(int wait_status) {
  if (WIFEXITED(wait_status)) return static_cast<std::uint16_t>(WEXITSTATUS(wait_status) & 0xFF);
  if (WIFSIGNALED(wait_status)) {
    int sig = WTERMSIG(wait_status);
    int how = sig == SIGINT ? 1 : 2;
    return static_cast<std::uint16_t>((how << 8) | (sig & 0xFF));
  }
  return 0;
}

// The child starts with no signal blocked and with the default action for
// every signal that this program catches, whatever state its handlers are in.
// Signals ignored since this program was started (nohup, a background job)
// stay ignored, as a shell would leave them.
struct SpawnSetup {
  posix_spawn_file_actions_t Actions;
  posix_spawnattr_t Attr;

  SpawnSetup(int output_write, int error_write) {
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&Actions, output_write, 1);
    posix_spawn_file_actions_adddup2(&Actions, error_write, 2);
    // The work directory's lock goes along as descriptor 3: a run killed
    // while its archiver works keeps other runs out until the archiver ends.
    int lock = DosHeldLockHandle();
    if (lock >= 0) posix_spawn_file_actions_adddup2(&Actions, lock, 3);
    posix_spawn_file_actions_addclosefrom_np(&Actions, lock >= 0 ? 4 : 3);
    posix_spawnattr_init(&Attr);
    sigset_t caught, none;
    sigemptyset(&caught);
    sigemptyset(&none);
    for (int sig = 1; sig < NSIG; ++sig) {
      struct sigaction current {};
      if (::sigaction(sig, nullptr, &current) != 0) continue;
      bool handled = (current.sa_flags & SA_SIGINFO) ? current.sa_sigaction != nullptr
                                                      : current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN;
      if (handled) sigaddset(&caught, sig);
    }
    posix_spawnattr_setsigdefault(&Attr, &caught);
    posix_spawnattr_setsigmask(&Attr, &none);
    posix_spawnattr_setpgroup(&Attr, 0);
    posix_spawnattr_setflags(&Attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&Actions);
    posix_spawnattr_destroy(&Attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

int WaitFor(pid_t pid) {
  int wait_status = 0;
  while (::waitpid(pid, &wait_status, 0) < 0) {
    if (errno != EINTR) return 0;
  }
  return wait_status;
}

// Reads the pipes until their writers are gone, or until the program itself
// has ended and nothing more is waiting (a program it left running in the
// background may hold a pipe open for ever). pipes[1] is -1 when standard
// error shares the first pipe.
bool PassOutputOn(const int (&pipes)[2], pid_t pid, const DosOutputChunkHandler (&handlers)[2], int& wait_status) {
  char buffer[4096];
  bool ended = false;
  bool open[2] = {pipes[0] >= 0, pipes[1] >= 0};
  for (;;) {
    if (!open[0] && !open[1]) return ended;
    pollfd p[2] = {{open[0] ? pipes[0] : -1, POLLIN, 0}, {open[1] ? pipes[1] : -1, POLLIN, 0}};
    int ready = ::poll(p, 2, ended ? 0 : ExitedPollMs);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return ended;
    }
    if (ready == 0) {
      if (ended) return true;
      ended = ::waitpid(pid, &wait_status, WNOHANG) == pid;
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      if (!open[i] || !(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = ::read(pipes[i], buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) {
        open[i] = false;
        continue;
      }
      if (handlers[i]) handlers[i](std::string_view(buffer, static_cast<std::size_t>(n)));
    }
  }
}

// Closes the pipes and collects the program, also when an output handler
// throws: the program then meets closed pipes and ends.
struct RunningProgram {
  int (&Pipes)[2];
  pid_t Pid;
  int* WaitStatus;
  bool Collected = false;
  ~RunningProgram() {
    for (int fd : Pipes)
      if (fd >= 0) ::close(fd);
    if (!Collected) *WaitStatus = WaitFor(Pid);
    DosForwardEndingSignalsTo(0);
  }
};

int StartFailure(int error, const char* path) { return DosErrorFromErrno(error, DosOpKind::Start, path); }

}  // namespace

DosProgramOutcome DosRunProgram(std::string_view path, const std::vector<std::string>& arguments,
                                DosOutputChunkHandler on_output, DosOutputChunkHandler on_error) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return {DosFileNotFound, DosFileNotFound};
  std::vector<std::string> words{std::string(path)};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  int output[2] = {-1, -1}, error[2] = {-1, -1};
  if (::pipe2(output, O_CLOEXEC) != 0 || (on_error && ::pipe2(error, O_CLOEXEC) != 0)) {
    int e = StartFailure(errno, nullptr);
    for (int fd : {output[0], output[1], error[0], error[1]})
      if (fd >= 0) ::close(fd);
    return {e, static_cast<std::uint16_t>(e)};
  }
  pid_t pid = 0;
  int spawn_error;
  // Held back from the start until the program is known to the handler, so
  // that no signal in between leaves it running unwaited for.
  DosHoldEndingSignals(true);
  {
    SpawnSetup setup(output[1], on_error ? error[1] : output[1]);
    spawn_error = ::posix_spawn(&pid, argv[0], &setup.Actions, &setup.Attr, argv.data(), environ);
  }
  if (spawn_error == 0) DosForwardEndingSignalsTo(pid);
  DosHoldEndingSignals(false);
  ::close(output[1]);
  if (error[1] >= 0) ::close(error[1]);
  if (spawn_error != 0) {
    ::close(output[0]);
    if (error[0] >= 0) ::close(error[0]);
    int e = StartFailure(spawn_error, argv[0]);
    return {e, static_cast<std::uint16_t>(e)};
  }
  int wait_status = 0;
  int pipes[2] = {output[0], error[0]};
  const DosOutputChunkHandler handlers[2] = {on_output, on_error};
  {
    RunningProgram running{pipes, pid, &wait_status};
    running.Collected = PassOutputOn(pipes, pid, handlers, wait_status);
  }
  return {DosOk, StatusOf(wait_status)};
}
