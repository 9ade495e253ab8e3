// The spool line reader and the header classifier, over spool text held in
// memory, so that the figures show the cost of cutting and classifying lines
// without any file system in the way.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "io/memory_block.h"
#include "news/article_fields.h"
#include "news/body_run.h"
#include "news/message_writer.h"
#include "news/spool_reader.h"
#include "news/spool_scan.h"
#include "packet/message_file.h"
#include "support/synthetic_spool.h"

namespace {

// About 64 KB of synthetic articles: one buffer's worth, cut at a line end.
std::string SpoolText() {
  static const std::string text = [] {
    std::string s;
    synthetic_detail::Random rnd{1};
    SyntheticSpoolOptions options;
    for (std::uint64_t n = 1; s.size() < SpoolBufferBytes - 4096; ++n) synthetic_detail::AppendArticle(s, n, options, rnd);
    return s;
  }();
  return text;
}

// By the line rules into CurrentLine, or as views of the buffer, as the
// conversion reads header lines.
void BM_ReadSpoolLine(benchmark::State& state, bool views) {
  const std::string text = SpoolText();
  AllocateBlock(SpoolBuffer, SpoolBufferBytes);
  std::memcpy(SpoolBuffer, text.data(), text.size());
  std::size_t lines = 0;
  for (auto _ : state) {
    // The whole buffer as the data of a file whose end has been reached.
    SpoolFile = SpoolFileState{};
    SpoolFile.Count = static_cast<std::uint32_t>(text.size());
    SpoolFile.DataEnded = true;
    while (!SpoolAtEnd()) {
      if (views) {
        benchmark::DoNotOptimize(ReadSpoolLineView().size());
      } else {
        ReadSpoolLine(255);
        benchmark::DoNotOptimize(CurrentLine.Length);
      }
      ++lines;
    }
  }
  SpoolFile = SpoolFileState{};
  FreeBlock(SpoolBuffer);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["lines"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_ReadSpoolLine, rules, false);
BENCHMARK_CAPTURE(BM_ReadSpoolLine, views, true);

// The body loop's way through the same buffer: runs of plain lines straight
// into the message stream's buffer, and each line that ends a run read as
// the conversion reads it. The stream only fills its buffer here: one buffer's worth is less
// than its 65,408 bytes, so it never writes to its (absent) file.
void BM_TakePlainBodyLines(benchmark::State& state) {
  const std::string text = SpoolText();
  AllocateBlock(SpoolBuffer, SpoolBufferBytes);
  std::memcpy(SpoolBuffer, text.data(), text.size());
  std::size_t lines = 0;
  for (auto _ : state) {
    SpoolFile = SpoolFileState{};
    SpoolFile.Count = static_cast<std::uint32_t>(text.size());
    SpoolFile.DataEnded = true;
    StartStream(MessageFile, -1, "bench", 0, 0);
    Writer.BodyBytes = 0;
    while (!SpoolAtEnd()) {
      lines += static_cast<std::size_t>(TakePlainBodyLines(INT32_MAX, INT64_MAX));
      if (SpoolAtEnd()) break;
      benchmark::DoNotOptimize(ReadSpoolLineView().size());
      ++lines;
    }
    benchmark::DoNotOptimize(MessageFile.BufferUsed);
  }
  SpoolFile = SpoolFileState{};
  FreeBlock(SpoolBuffer);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["lines"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TakePlainBodyLines);

// The header lines of real-looking articles, each article's lines after a
// ClearArticleFields, as the conversion meets them.
void BM_ClassifyHeaderLine(benchmark::State& state) {
  std::vector<std::vector<std::string>> headers;
  std::size_t bytes = 0;
  {
    std::string text = SpoolText();
    std::size_t at = 0;
    bool in_header = false;
    while (at < text.size() && headers.size() < 64) {
      std::size_t end = text.find('\n', at);
      std::string line = text.substr(at, end - at);
      at = end + 1;
      if (line.rfind("From ", 0) == 0 && !in_header) {
        headers.emplace_back();
        in_header = true;
      }
      if (in_header) {
        headers.back().push_back(line);
        bytes += line.size();
        if (line.empty()) in_header = false;
      }
    }
  }
  for (auto _ : state) {
    for (const auto& header : headers) {
      ClearArticleFields();
      for (const std::string& line : header) ClassifyHeaderLine(line);
      benchmark::DoNotOptimize(ArticleFields.HeaderEnd);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * headers.size()));
}
BENCHMARK(BM_ClassifyHeaderLine);

}  // namespace
