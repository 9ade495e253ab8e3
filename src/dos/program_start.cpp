#include "dos/program_start.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "dos/dos_error.h"
#include "dos/dos_file.h"

extern char** environ;

namespace {

constexpr int ExitedPollMs = 100;

std::vector<std::string> ArgumentWords(std::string_view path, std::string_view command_line) {
  std::vector<std::string> words{std::string(path)};
  std::size_t i = 0;
  while (i < command_line.size()) {
    if (command_line[i] == ' ') {
      ++i;
      continue;
    }
    std::size_t end = command_line.find(' ', i);
    if (end == std::string_view::npos) end = command_line.size();
    words.emplace_back(command_line.substr(i, end - i));
    i = end;
  }
  return words;
}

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

  explicit SpawnSetup(int pipe_write) {
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&Actions, pipe_write, 1);
    posix_spawn_file_actions_adddup2(&Actions, pipe_write, 2);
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
    posix_spawnattr_setflags(&Attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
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

// Reads the pipe until its writers are gone, or until the program itself has
// ended and nothing more is waiting (a program it left running in the
// background may hold the pipe open for ever).
bool PassOutputOn(int pipe_read, pid_t pid, DosOutputChunkHandler on_output, int& wait_status) {
  char buffer[4096];
  bool ended = false;
  for (;;) {
    pollfd p{pipe_read, POLLIN, 0};
    int ready = ::poll(&p, 1, ended ? 0 : ExitedPollMs);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return ended;
    }
    if (ready == 0) {
      if (ended) return true;
      ended = ::waitpid(pid, &wait_status, WNOHANG) == pid;
      continue;
    }
    ssize_t n = ::read(pipe_read, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return ended;
    if (on_output) on_output(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
}

// Closes the pipe and collects the program, also when the output handler
// throws: the program then meets a closed pipe and ends.
struct RunningProgram {
  int PipeRead;
  pid_t Pid;
  int* WaitStatus;
  bool Collected = false;
  ~RunningProgram() {
    ::close(PipeRead);
    if (!Collected) *WaitStatus = WaitFor(Pid);
  }
};

}  // namespace

DosProgramOutcome DosRunProgram(std::string_view path, std::string_view command_line,
                                DosOutputChunkHandler on_output) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return {DosFileNotFound, DosFileNotFound};
  std::vector<std::string> words = ArgumentWords(path, command_line);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    int e = DosErrorFromErrno(errno, DosOpKind::Start, nullptr);
    return {e, static_cast<std::uint16_t>(e)};
  }
  pid_t pid = 0;
  int spawn_error;
  {
    SpawnSetup setup(fds[1]);
    spawn_error = ::posix_spawn(&pid, argv[0], &setup.Actions, &setup.Attr, argv.data(), environ);
  }
  ::close(fds[1]);
  if (spawn_error != 0) {
    ::close(fds[0]);
    int e = DosErrorFromErrno(spawn_error, DosOpKind::Start, argv[0]);
    return {e, static_cast<std::uint16_t>(e)};
  }
  int wait_status = 0;
  {
    RunningProgram running{fds[0], pid, &wait_status};
    running.Collected = PassOutputOn(fds[0], pid, on_output, wait_status);
  }
  return {DosOk, StatusOf(wait_status)};
}
