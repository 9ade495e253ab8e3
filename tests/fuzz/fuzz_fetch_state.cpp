// The readers of qwkfetch's state files on arbitrary bytes: .newsrc and
// .history either read or name a line, never crash; what reads is written
// back in a form that reads to the same text again, and newsrc ranges keep
// their order (ascending, apart, each first <= last). The first byte picks
// the reader; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fetch/fetch_history.h"
#include "fetch/newsrc.h"
#include "fuzz_support.h"

namespace {
void CheckRanges(const NumberRanges& set) {
  long last = -1;
  for (const auto& [first, end] : set.Ranges) {
    if (first < 1 || end < first || first <= last + 1) FuzzFinding("ranges out of order or touching");
    last = end;
  }
}

void FuzzNewsrc(std::string_view text) {
  Newsrc newsrc;
  std::string fault;
  if (!ParseNewsrc(text, newsrc, fault)) {
    if (fault.rfind("line ", 0) != 0) FuzzFinding("a fault without its line: " + fault);
    return;
  }
  for (const NewsrcGroup& g : newsrc.Groups) CheckRanges(g.Done);
  std::string written = FormatNewsrc(newsrc);
  Newsrc again;
  if (!ParseNewsrc(written, again, fault)) FuzzFinding("the written .newsrc does not read: " + fault);
  if (FormatNewsrc(again) != written) FuzzFinding("the written .newsrc reads to another");
  // Adding numbers keeps the order.
  if (!newsrc.Groups.empty()) {
    NumberRanges& done = newsrc.Groups[0].Done;
    for (std::size_t i = 0; i + 1 < text.size() && i < 16; i += 2)
      AddNumbers(done, static_cast<unsigned char>(text[i]), static_cast<unsigned char>(text[i + 1]));
    CheckRanges(done);
  }
}

void FuzzHistory(std::string_view text) {
  FetchHistory history;
  std::string fault;
  if (!ParseHistory(text, history, fault)) {
    if (fault.rfind("line ", 0) != 0) FuzzFinding("a fault without its line: " + fault);
    return;
  }
  std::string written = FormatHistory(history, 0);
  FetchHistory again;
  if (!ParseHistory(written, again, fault)) FuzzFinding("the written .history does not read: " + fault);
  if (FormatHistory(again, 0) != written) FuzzFinding("the written .history reads to another");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) FuzzHistory(text);
  else FuzzNewsrc(text);
  return 0;
}
