// A program for the program-window tests. Arguments (any order, others are
// ignored): lines=N prints N lines "line 1" ... "line N"; wait=FILE prints
// "waiting" and then waits (at most 20 s) until FILE exists; stderr=TEXT
// writes TEXT and a line end to standard error; stdin reports what standard
// input gives; longest reports the length of the longest argument; argc
// reports the number of arguments;
// raise=INT|TERM|HUP raises that signal; exit=N ends with exit code N.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
  int exit_code = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* key) { return a.substr(std::strlen(key)); };
    if (a.rfind("lines=", 0) == 0) {
      int n = std::atoi(value("lines=").c_str());
      for (int k = 1; k <= n; ++k) std::printf("line %d\n", k);
    } else if (a.rfind("stderr=", 0) == 0) {
      std::fflush(stdout);
      std::fprintf(stderr, "%s\n", value("stderr=").c_str());
    } else if (a == "stdin") {
      char c;
      ssize_t n = read(0, &c, 1);
      std::printf("stdin gave %zd\n", n);
    } else if (a == "argc") {
      std::printf("argc=%d\n", argc);
    } else if (a == "longest") {
      std::size_t longest = 0;
      for (int k = 0; k < argc; ++k) longest = std::max(longest, std::strlen(argv[k]));
      std::printf("longest=%zu\n", longest);
    } else if (a.rfind("wait=", 0) == 0) {
      std::printf("waiting\n");
      std::fflush(stdout);
      std::string file = value("wait=");
      struct stat st;
      for (int tries = 0; tries < 2000 && stat(file.c_str(), &st) != 0; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } else if (a == "raise=INT") {
      std::fflush(stdout);
      std::raise(SIGINT);
    } else if (a == "raise=HUP") {
      std::fflush(stdout);
      std::raise(SIGHUP);
    } else if (a == "raise=TERM") {
      std::fflush(stdout);
      std::raise(SIGTERM);
    } else if (a.rfind("exit=", 0) == 0) {
      exit_code = std::atoi(value("exit=").c_str());
    }
    std::fflush(stdout);
  }
  return exit_code;
}
