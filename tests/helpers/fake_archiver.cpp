// A stand-in archiver for the packing tests. It appends its arguments, one a
// line, followed by a line "--", to the file that FAKE_ARCHIVER_LOG names;
// with FAKE_ARCHIVER_MAKE set it creates its first argument as the archive;
// it ends with the exit code FAKE_ARCHIVER_EXIT (0 when unset), or, with
// FAKE_ARCHIVER_KILLED set, by SIGTERM after the archive was made.
#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (const char* log = std::getenv("FAKE_ARCHIVER_LOG")) {
    if (std::FILE* f = std::fopen(log, "a")) {
      for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
      std::fprintf(f, "--\n");
      std::fclose(f);
    }
  }
  if (std::getenv("FAKE_ARCHIVER_MAKE") && argc > 1) {
    if (std::FILE* f = std::fopen(argv[1], "w")) {
      std::fputs("PK", f);
      std::fclose(f);
    }
  }
  std::printf("packing\n");
  std::fflush(stdout);
  if (std::getenv("FAKE_ARCHIVER_KILLED")) std::raise(SIGTERM);
  const char* code = std::getenv("FAKE_ARCHIVER_EXIT");
  return code ? std::atoi(code) : 0;
}
