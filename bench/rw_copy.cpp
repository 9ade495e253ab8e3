// The informative row of the benchmark: the spool files copied into one file
// with read() and write() of 65,408 bytes, the buffer size ZT uses. GNU cat
// (the baseline) copies with copy_file_range, one copy inside the kernel;
// this tool moves the bytes through user memory, as ZT must.
//   zt_rw_copy OUTPUT INPUT...
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT INPUT...\n", argv[0]);
    return 2;
  }
  int out = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) {
    std::perror(argv[1]);
    return 1;
  }
  static char buffer[65408];
  for (int i = 2; i < argc; ++i) {
    int in = open(argv[i], O_RDONLY);
    if (in < 0) {
      std::perror(argv[i]);
      return 1;
    }
    for (;;) {
      ssize_t n = read(in, buffer, sizeof buffer);
      if (n < 0) {
        std::perror(argv[i]);
        return 1;
      }
      if (n == 0) break;
      if (write(out, buffer, static_cast<size_t>(n)) != n) {
        std::perror(argv[1]);
        return 1;
      }
    }
    close(in);
  }
  return close(out) == 0 ? 0 : 1;
}
