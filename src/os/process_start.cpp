#include "os/process_start.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "os/fault_seam.h"
#include "os/terminal_modes.h"

extern char** environ;

namespace {

constexpr int ExitedPollMs = 100;

std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& x : extra)
      if (x.compare(0, name.size() + 1, name + "=") == 0) replaced = true;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// The signals this program catches: the program gets their default action.
sigset_t CaughtSignals() {
  sigset_t caught;
  sigemptyset(&caught);
  for (int sig = 1; sig < NSIG; ++sig) {
    struct sigaction current {};
    if (::sigaction(sig, nullptr, &current) != 0) continue;
    bool handled = (current.sa_flags & SA_SIGINFO) ? current.sa_sigaction != nullptr
                                                    : current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN;
    if (handled) sigaddset(&caught, sig);
  }
  return caught;
}

struct SpawnSetup {
  posix_spawn_file_actions_t Actions;
  posix_spawnattr_t Attr;

  // writers: the write ends of the pipes for descriptors 1 and 2, -1 for a
  // stream passed through.
  SpawnSetup(const ProcessStart& start, const int (&writers)[2]) {
    posix_spawn_file_actions_init(&Actions);
    if (start.Input >= 0) posix_spawn_file_actions_adddup2(&Actions, start.Input, 0);
    else posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
    if (writers[0] >= 0) posix_spawn_file_actions_adddup2(&Actions, writers[0], 1);
    if (start.Error == OutputSink::WithOutput) posix_spawn_file_actions_adddup2(&Actions, 1, 2);
    else if (writers[1] >= 0) posix_spawn_file_actions_adddup2(&Actions, writers[1], 2);
    // dup2 onto the same number clears close-on-exec.
    if (start.Lock >= 0) posix_spawn_file_actions_adddup2(&Actions, start.Lock, HandedLockDescriptor);
    posix_spawn_file_actions_addclosefrom_np(&Actions, start.Lock >= 0 ? HandedLockDescriptor + 1 : HandedLockDescriptor);
    posix_spawnattr_init(&Attr);
    sigset_t caught = CaughtSignals(), none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&Attr, &caught);
    posix_spawnattr_setsigmask(&Attr, &none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (start.OwnGroup) {
      posix_spawnattr_setpgroup(&Attr, 0);
      flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&Attr, flags);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&Actions);
    posix_spawnattr_destroy(&Attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// 0 once the program's end is in wait_status, else waitpid's errno.
int WaitFor(pid_t pid, int& wait_status) {
  while (::waitpid(pid, &wait_status, 0) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

void Deliver(const ProcessStart& start, ProcessEnd& end, int stream, std::string_view chunk) {
  OutputSink sink = stream == 0 ? start.Output : start.Error;
  if (sink == OutputSink::Kept) (stream == 0 ? end.Output : end.Error).append(chunk);
  OutputChunkHandler handler = stream == 0 ? start.OnOutput : start.OnError;
  if (sink == OutputSink::Handed && handler) handler(chunk);
}

// Reads the pipes until their writers are gone, or until the program itself
// has ended and nothing more is waiting (a program it left running in the
// background, a mailer that goes on alone, may hold a pipe open for ever).
bool Collect(const ProcessStart& start, int (&pipes)[2], pid_t pid, ProcessEnd& end, int& wait_status) {
  char buffer[4096];
  bool ended = false;
  for (;;) {
    if (pipes[0] < 0 && pipes[1] < 0) return ended;
    pollfd p[2] = {{pipes[0], POLLIN, 0}, {pipes[1], POLLIN, 0}};
    int ready = ::poll(p, 2, ended ? 0 : ExitedPollMs);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return ended;
    }
    if (ready == 0) {
      if (ended) return true;
      pid_t waited = ::waitpid(pid, &wait_status, WNOHANG);
      // Not ours to wait for any more (ECHILD): the destructor's wait says so.
      if (waited < 0 && errno != EINTR) return false;
      ended = waited == pid;
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      if (pipes[i] < 0 || !(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = ::read(pipes[i], buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) {
        ::close(pipes[i]);
        pipes[i] = -1;
        continue;
      }
      Deliver(start, end, i, std::string_view(buffer, static_cast<std::size_t>(n)));
    }
  }
}

// Closes the pipes and collects the program on every way out, also when an
// output handler throws: the program then meets closed pipes and ends. The
// passing on of signals ends with it.
struct RunningProgram {
  int (&Pipes)[2];
  pid_t Pid;
  int& WaitStatus;
  int& WaitErrno;
  bool OwnHandlers;
  bool Collected = false;
  ~RunningProgram() {
    for (int fd : Pipes)
      if (fd >= 0) ::close(fd);
    if (!Collected) WaitErrno = WaitFor(Pid, WaitStatus);
    ForwardEndingSignalsTo(0);
    if (OwnHandlers) RemoveSignalHandlers();
  }
};

bool NeedsPipe(OutputSink sink) { return sink == OutputSink::Kept || sink == OutputSink::Handed; }

}  // namespace

ProcessEnd StartAndWait(const ProcessStart& start) {
  ProcessEnd end;
  const std::string program = start.Arguments.empty() ? std::string() : start.Arguments[0];
  if (program.empty() || program.find('\0') != std::string::npos) {
    end.Failure = OsFailure(ENOENT, OsOp::Start, program);
    return end;
  }
  if (int injected = InjectedOsError(OsOp::Start, program)) {
    end.Failure = OsFailure(injected, OsOp::Start, program);
    return end;
  }
  // A SIGCHLD ignored by whoever started us would have the system reap the
  // program before we learn how it ended.
  struct sigaction child {};
  if (::sigaction(SIGCHLD, nullptr, &child) == 0 && !(child.sa_flags & SA_SIGINFO) && child.sa_handler == SIG_IGN)
    ::signal(SIGCHLD, SIG_DFL);
  int out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
  if ((NeedsPipe(start.Output) && ::pipe2(out_pipe, O_CLOEXEC) != 0) ||
      (NeedsPipe(start.Error) && ::pipe2(err_pipe, O_CLOEXEC) != 0)) {
    end.Failure = OsFailure(OsOp::Start, program);
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      if (fd >= 0) ::close(fd);
    return end;
  }
  std::vector<std::string> args = start.Arguments;
  std::vector<std::string> env = start.Environment.empty() ? std::vector<std::string>{} : MergedEnvironment(start.Environment);
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char** environment = start.Environment.empty() ? environ : envp.data();

  // The handlers pass an ending signal on (a program in a group of its own
  // hears none meant for us) and wait for the program. They are put in place
  // for the start when nothing else did, and the signals are held back until
  // the handler knows the program, so that none leaves it running unwaited
  // for.
  bool own_handlers = start.PassSignals && InstallSignalHandlers();
  pid_t pid = 0;
  int spawn_error;
  if (start.PassSignals) HoldEndingSignals(true);
  {
    SpawnSetup setup(start, {out_pipe[1], err_pipe[1]});
    spawn_error = start.SearchPath ? ::posix_spawnp(&pid, argv[0], &setup.Actions, &setup.Attr, argv.data(), environment)
                                   : ::posix_spawn(&pid, argv[0], &setup.Actions, &setup.Attr, argv.data(), environment);
  }
  if (spawn_error == 0 && start.PassSignals) ForwardEndingSignalsTo(pid, start.OwnGroup);
  if (start.PassSignals) HoldEndingSignals(false);
  for (int fd : {out_pipe[1], err_pipe[1]})
    if (fd >= 0) ::close(fd);
  if (spawn_error != 0) {
    for (int fd : {out_pipe[0], err_pipe[0]})
      if (fd >= 0) ::close(fd);
    if (own_handlers) RemoveSignalHandlers();
    end.Failure = OsFailure(spawn_error, OsOp::Start, program);
    return end;
  }
  int wait_status = 0, wait_errno = 0;
  int pipes[2] = {out_pipe[0], err_pipe[0]};
  {
    RunningProgram running{pipes, pid, wait_status, wait_errno, own_handlers};
    running.Collected = Collect(start, pipes, pid, end, wait_status);
  }
  // The program ran, but how it ended is not known: no exit code is made up.
  if (int injected = InjectedOsError(OsOp::Wait, program)) wait_errno = injected;
  if (wait_errno) {
    end.Failure = OsFailure(wait_errno, OsOp::Wait, program);
    return end;
  }
  if (WIFEXITED(wait_status)) end.ExitCode = WEXITSTATUS(wait_status);
  else if (WIFSIGNALED(wait_status)) end.Signal = WTERMSIG(wait_status);
  return end;
}
