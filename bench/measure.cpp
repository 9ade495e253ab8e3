// Runs one command and records its wall time, peak resident memory and exit
// code: the benchmark's stand-in for /usr/bin/time that also works inside a
// tmux pane.
//   zt_measure RESULT_FILE COMMAND [ARGS...]
// RESULT_FILE receives one line "wall=SECONDS maxrss_kb=KB exit=CODE user=SECONDS
// sys=SECONDS" (CPU times of the command and its children); it is
// written under a temporary name and renamed, so a waiting script never sees
// half a line.
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>

static double Seconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s RESULT_FILE COMMAND [ARGS...]\n", argv[0]);
    return 2;
  }
  double start = Seconds();
  pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    return 2;
  }
  if (child == 0) {
    execvp(argv[2], argv + 2);
    std::perror(argv[2]);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) < 0) {
    std::perror("wait4");
    return 2;
  }
  double wall = Seconds() - start;
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::string temp = std::string(argv[1]) + ".part";
  std::FILE* out = std::fopen(temp.c_str(), "w");
  if (!out) {
    std::perror(temp.c_str());
    return 2;
  }
  auto cpu = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  std::fprintf(out, "wall=%.6f maxrss_kb=%ld exit=%d user=%.6f sys=%.6f\n", wall, usage.ru_maxrss, code, cpu(usage.ru_utime),
               cpu(usage.ru_stime));
  if (std::fclose(out) != 0 || std::rename(temp.c_str(), argv[1]) != 0) {
    std::perror(argv[1]);
    return 2;
  }
  return code;
}
