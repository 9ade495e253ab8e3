// The copy rows of the benchmark: the spool files copied into one file with
// read() and write() through user memory, as ZT must move them (GNU cat, the
// baseline, copies with copy_file_range inside the kernel).
//   zt_rw_copy [--block BYTES] [--aligned] [--delete] OUTPUT INPUT...
// --block: the buffer (65,408 bytes unless told); --aligned: the buffer starts
// on a page; --delete: the copy is deleted at the end, as ZT deletes its
// message file after packing.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  std::size_t block = 65408;
  bool aligned = false, remove_copy = false;
  int arg = 1;
  for (; arg < argc && std::strncmp(argv[arg], "--", 2) == 0; ++arg) {
    if (std::strcmp(argv[arg], "--block") == 0 && arg + 1 < argc) {
      block = std::strtoul(argv[++arg], nullptr, 10);
    } else if (std::strcmp(argv[arg], "--aligned") == 0) {
      aligned = true;
    } else if (std::strcmp(argv[arg], "--delete") == 0) {
      remove_copy = true;
    } else {
      std::fprintf(stderr, "%s: unknown option %s\n", argv[0], argv[arg]);
      return 2;
    }
  }
  if (argc - arg < 1 || block == 0) {
    std::fprintf(stderr, "usage: %s [--block BYTES] [--aligned] [--delete] OUTPUT INPUT...\n", argv[0]);
    return 2;
  }
  // Unaligned means what malloc gives for a large block: 16 bytes past a page.
  void* memory = nullptr;
  if (posix_memalign(&memory, 4096, block + 4096) != 0) {
    std::perror("posix_memalign");
    return 1;
  }
  char* buffer = static_cast<char*>(memory) + (aligned ? 0 : 16);
  const char* output = argv[arg];
  int out = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) {
    std::perror(output);
    return 1;
  }
  for (int i = arg + 1; i < argc; ++i) {
    int in = open(argv[i], O_RDONLY);
    if (in < 0) {
      std::perror(argv[i]);
      return 1;
    }
    for (;;) {
      ssize_t n = read(in, buffer, block);
      if (n < 0) {
        std::perror(argv[i]);
        return 1;
      }
      if (n == 0) break;
      if (write(out, buffer, static_cast<size_t>(n)) != n) {
        std::perror(output);
        return 1;
      }
    }
    close(in);
  }
  if (close(out) != 0) return 1;
  if (remove_copy && unlink(output) != 0) {
    std::perror(output);
    return 1;
  }
  return 0;
}
