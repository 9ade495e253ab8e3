// The reader of the poster's record (.qwkpost.posted) on arbitrary bytes:
// it either reads or names the line at fault, never crashes; what reads
// holds every entry it names, and is written back in a form that reads to
// the same text again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "post/posted_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  PostedRecord record;
  std::string fault;
  if (!ParsePostedRecord(text, record, fault)) {
    if (fault.rfind("line ", 0) != 0) FuzzFinding("a fault without its line: " + fault);
    return 0;
  }
  for (const auto& [key, when] : record.PostedAt) {
    std::size_t tab = key.find('\t');
    if (tab == std::string::npos || !WasPosted(record, key.substr(0, tab), key.substr(tab + 1)))
      FuzzFinding("an entry read is not found");
  }
  // At the time of the newest entry nothing has expired yet.
  std::int64_t now = 0;
  for (const auto& [key, when] : record.PostedAt) now = when > now ? when : now;
  std::string written = FormatPostedRecord(record, now);
  PostedRecord again;
  if (!ParsePostedRecord(written, again, fault)) FuzzFinding("the written record does not read: " + fault);
  if (FormatPostedRecord(again, now) != written) FuzzFinding("the written record reads to another");
  return 0;
}
