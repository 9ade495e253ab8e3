// Writes a deterministic synthetic spool, for benchmarking where the real
// corpus is absent.
//   zt_make_spool DIR ARTICLES [PER_FILE [SEED]]
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "support/synthetic_spool.h"

// Optional arguments are positional, so a SEED can be given only together with PER_FILE; those
// left out keep the defaults of SyntheticSpoolOptions. Text that does not start with a number is
// read by strtoul as 0. The exit code is 2 for wrong usage, 1 when writing throws, otherwise 0.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s DIR ARTICLES [PER_FILE [SEED]]\n", argv[0]);
    return 2;
  }
  SyntheticSpoolOptions options;
  options.Articles = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
  if (argc > 3) options.PerFile = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
  if (argc > 4) options.Seed = static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 10));
  try {
    SyntheticSpoolResult result = WriteSyntheticSpool(argv[1], options);
    std::printf("%u articles in %u spool files, %llu bytes, in %s\n", options.Articles, result.Files,
                static_cast<unsigned long long>(result.Bytes), argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
