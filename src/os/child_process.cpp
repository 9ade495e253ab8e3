#include "os/child_process.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "os/terminal_modes.h"

extern char** environ;

namespace {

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

// Reads the kept streams until both writers are gone, or until the program
// has ended and nothing more is waiting: a program it left running in the
// background (a mailer that goes on alone) may hold a pipe open for ever.
bool Collect(pid_t pid, int out_fd, int err_fd, ChildOutcome& outcome, int& status) {
  char buffer[65536];
  int fds[2] = {out_fd, err_fd};
  std::string* sinks[2] = {&outcome.Output, &outcome.Error};
  bool ended = false;
  for (;;) {
    if (fds[0] < 0 && fds[1] < 0) break;
    pollfd p[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
    int ready = ::poll(p, 2, ended ? 0 : 100);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (ready == 0) {
      if (ended) break;
      ended = ::waitpid(pid, &status, WNOHANG) == pid;
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i] < 0 || !(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = ::read(fds[i], buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) {
        ::close(fds[i]);
        fds[i] = -1;
        continue;
      }
      sinks[i]->append(buffer, static_cast<std::size_t>(n));
    }
  }
  for (int fd : fds)
    if (fd >= 0) ::close(fd);
  return ended;
}

}  // namespace

ChildOutcome RunChild(const ChildRun& run) {
  ChildOutcome outcome;
  if (run.Arguments.empty()) {
    outcome.StartErrno = ENOENT;
    return outcome;
  }
  int out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
  if ((run.KeepOutput && ::pipe2(out_pipe, O_CLOEXEC) != 0) || (run.KeepError && ::pipe2(err_pipe, O_CLOEXEC) != 0)) {
    outcome.StartErrno = errno;
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      if (fd >= 0) ::close(fd);
    return outcome;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (run.Input >= 0) posix_spawn_file_actions_adddup2(&actions, run.Input, 0);
  else posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (run.KeepOutput) posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  if (run.KeepError) posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  // dup2 onto itself clears close-on-exec: the inherited descriptors keep
  // their numbers in the program.
  for (int fd : run.Inherited) posix_spawn_file_actions_adddup2(&actions, fd, fd);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults = DosEndingSignalSet();
  sigemptyset(&none);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> args = run.Arguments, env = MergedEnvironment(run.Environment);
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  int started = ::posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  for (int fd : {out_pipe[1], err_pipe[1]})
    if (fd >= 0) ::close(fd);
  if (started != 0) {
    outcome.StartErrno = started;
    for (int fd : {out_pipe[0], err_pipe[0]})
      if (fd >= 0) ::close(fd);
    return outcome;
  }
  int status = 0;
  if (!Collect(pid, out_pipe[0], err_pipe[0], outcome, status))
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  if (WIFEXITED(status)) outcome.ExitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) outcome.Signal = WTERMSIG(status);
  return outcome;
}

std::string ChildEnding(const ChildOutcome& outcome) {
  if (outcome.StartErrno) return std::string("cannot start it: ") + std::strerror(outcome.StartErrno);
  if (outcome.Signal) return "ended by signal " + std::to_string(outcome.Signal);
  return "exit code " + std::to_string(outcome.ExitCode);
}

bool ProgramFound(const std::string& name) {
  if (name.empty()) return false;
  auto runnable = [](const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
  };
  if (name.find('/') != std::string::npos) return runnable(name);
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t at = 0;
  for (;;) {
    std::size_t end = dirs.find(':', at);
    std::string dir = dirs.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (runnable((dir.empty() ? std::string(".") : dir) + "/" + name)) return true;
    if (end == std::string::npos) return false;
    at = end + 1;
  }
}
