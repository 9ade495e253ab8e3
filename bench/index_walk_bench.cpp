// BuildIndexes over a generated MESSAGES.DAT of about 24 MB: the index walk
// and the NDX writes, with the file in the page cache.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "packet/index_builder.h"
#include "support/synthetic_spool.h"

namespace {

// Also the highest message number. 10000 fits the two bytes at header[125] and header[126].
constexpr int Messages = 10000;

// Header block, then messages of 2 to 40 blocks in the 20 conferences of a
// list and in conference 0, some addressed to the user.
std::string MakeMessagesDat(const std::string& dir, std::size_t& size) {
  std::string path = dir + "/MESSAGES.DAT";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  std::string block(128, ' ');
  std::fwrite(block.data(), 1, 128, f);
  // The fixed seed gives the same draws on every run, so timings of different builds walk
  // identical data.
  synthetic_detail::Random rnd{3};
  size = 128;
  for (int n = 1; n <= Messages; ++n) {
    // The count includes the header block, which is why the body loop below starts at 1 and size
    // grows by 128 times blocks.
    unsigned blocks = 2 + rnd.Below(39);
    std::string header(128, ' ');
    header[0] = '-';
    std::string number = std::to_string(n);
    number.copy(&header[1], number.size());
    std::string_view to = rnd.Below(16) == 0 ? "BENCH USER" : "ALL";
    to.copy(&header[21], to.size());
    std::string count = std::to_string(blocks);
    count.copy(&header[116], count.size());
    header[122] = static_cast<char>(0xE1);
    unsigned conference = rnd.Below(21);
    header[123] = static_cast<char>(conference & 0xFF);
    header[124] = static_cast<char>(conference >> 8);
    // Low byte first: message 10000 is 0x2710, stored as 0x10 and then 0x27.
    header[125] = static_cast<char>(n & 0xFF);
    header[126] = static_cast<char>((n >> 8) & 0xFF);
    header[127] = 0;
    std::fwrite(header.data(), 1, 128, f);
    for (unsigned b = 1; b < blocks; ++b) std::fwrite(block.data(), 1, 128, f);
    size += 128u * blocks;
  }
  std::fclose(f);
  return path;
}

// Results of the removals are ignored, so a conference without an index file does no harm.
void RemoveIndexes(const std::string& dir) {
  for (int c = 0; c <= 20; ++c) {
    char name[16];
    std::snprintf(name, sizeof name, "/%03d.NDX", c);
    std::remove((dir + name).c_str());
  }
  std::remove((dir + "/PERSONAL.NDX").c_str());
}

void BM_BuildIndexes(benchmark::State& state) {
  // A writable array, because mkdtemp replaces the X characters in place.
  char templ[] = "/tmp/zt-index-bench.XXXXXX";
  std::string dir = mkdtemp(templ);
  std::size_t size = 0;
  std::string path = MakeMessagesDat(dir, size);
  for (auto _ : state) {
    BuildIndexes(path, SyntheticUserName);
    // Deleting the indexes stays outside the measured time, and each pass starts without the files
    // of the pass before.
    state.PauseTiming();
    RemoveIndexes(dir);
    state.ResumeTiming();
  }
  std::remove(path.c_str());
  // rmdir removes only an empty directory, so the message file and indexes have to go first.
  rmdir(dir.c_str());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Messages));
}
BENCHMARK(BM_BuildIndexes)->Unit(benchmark::kMillisecond);

}  // namespace
