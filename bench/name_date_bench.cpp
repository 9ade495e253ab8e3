// ConvertDate over the shapes of "Date:" values that real spools hold.
#include <benchmark/benchmark.h>

#include <string_view>

#include "news/name_date.h"

namespace {

constexpr std::string_view Dates[] = {
    "Mon, 5 Apr 1993 18:01:16 GMT",  "5 Apr 93 18:01:16 GMT",          "Tue, 20 Apr 1993 09:12:44 -0400",
    "Wed, 21 Apr 93 10:55 EDT",      "Thu, 22 Apr 1993 23:59:59 +0200", "22 Apr 1993 12:00:00",
    "Fri, 23 Apr 1993 01:02:03 PDT", "Sat, 24 Apr 93 4:05:06 EDT(-0400)"};

// One iteration converts the whole table, so the item count is iterations times eight and the
// reported rate is per date, averaged over the shapes. DoNotOptimize keeps the compiler from
// dropping a conversion whose result is unused.
void BM_ConvertDate(benchmark::State& state) {
  for (auto _ : state) {
    for (std::string_view value : Dates) {
      DateAndTime converted = ConvertDate(value);
      benchmark::DoNotOptimize(converted);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * std::size(Dates)));
}
BENCHMARK(BM_ConvertDate);

}  // namespace
