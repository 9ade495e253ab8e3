#include "support/background_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <map>
#include <mutex>

#include "support/wait_for.h"

extern char** environ;

namespace {

// Each server runs under a keeper process of its own, its parent: the keeper
// ends the server when told (its pipe from the test closes) and also when
// the test process dies without a word (killed by a timeout, a crash), so
// that no server outlives its test. Being the parent, it never signals a
// process number that another process took since.
std::mutex KeepersLock;
std::map<int, int> Keepers;  // keeper pid -> the test's end of its pipe

void Nap(long ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  ::nanosleep(&t, nullptr);
}

// The keeper, after fork: only calls that are safe in the child of a
// process with threads.
[[noreturn]] void Keep(int told, const char* program, char* const* argv, char* const* envp, int out) {
  pid_t server = ::fork();
  if (server == 0) {
    int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execve(program, argv, envp);
    ::_exit(127);
  }
  for (int fd = 3; fd < 1024; ++fd)
    if (fd != told) ::close(fd);
  if (server < 0) ::_exit(127);
  int status = 0;
  for (;;) {
    if (::waitpid(server, &status, WNOHANG) == server) ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128);
    pollfd p{told, POLLIN, 0};
    if (::poll(&p, 1, 100) == 1) break;  // the test's end closed
  }
  ::kill(server, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (::waitpid(server, &status, WNOHANG) == server) ::_exit(0);
    Nap(50);
  }
  ::kill(server, SIGKILL);
  ::waitpid(server, &status, 0);
  ::_exit(0);
}

}  // namespace

int StartBackground(const std::string& program, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment, const std::string& output_path) {
  // Everything the keeper needs is made before the fork.
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
  env_text.insert(env_text.end(), environment.begin(), environment.end());
  std::vector<char*> env;
  for (std::string& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  std::vector<std::string> arg_text = {program};
  arg_text.insert(arg_text.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : arg_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out = ::open(output_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (out < 0) return -1;
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
    ::close(out);
    return -1;
  }
  std::lock_guard<std::mutex> hold(KeepersLock);
  pid_t keeper = ::fork();
  if (keeper == 0) Keep(pipe_ends[0], program.c_str(), argv.data(), env.data(), out);
  ::close(pipe_ends[0]);
  ::close(out);
  if (keeper < 0) {
    ::close(pipe_ends[1]);
    return -1;
  }
  Keepers[keeper] = pipe_ends[1];
  return keeper;
}

bool BackgroundRunning(int pid) {
  if (pid <= 0) return false;
  int status = 0;
  return ::waitpid(pid, &status, WNOHANG) == 0;
}

void StopBackground(int pid) {
  if (pid <= 0) return;
  {
    std::lock_guard<std::mutex> hold(KeepersLock);
    auto found = Keepers.find(pid);
    if (found != Keepers.end()) {
      ::close(found->second);  // the keeper ends the server
      Keepers.erase(found);
    }
  }
  if (!WaitFor([&] { return !BackgroundRunning(pid); }, 11000)) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
}

int FreeLoopbackPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  int port = -1;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}
