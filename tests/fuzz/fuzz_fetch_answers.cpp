// qwkfetch's checks of a server's answers and of names, on arbitrary bytes:
// whatever a check lets through holds what qwkfetch relies on before it
// marks a number done or writes a name into its files. The first byte picks
// the check, the next two the asked range; the rest is the answer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fetch/answer_checks.h"
#include "fuzz_support.h"

namespace {

bool Printable(std::string_view text) {
  for (char c : text)
    if (c < 33 || c > 126) return false;
  return true;
}

void FuzzGroupReply(std::string_view status) {
  GroupNumbers n;
  if (!CheckGroupReply(status, "misc.test", n).empty()) return;
  for (long v : {n.Count, n.Low, n.High})
    if (v < 0 || v > MaxArticleNumber) FuzzFinding("a group number beyond the bound");
  if (n.Count > 0 && (n.Low < 1 || n.High < n.Low || n.Count > n.High - n.Low + 1))
    FuzzFinding("a count the range cannot hold");
}

void FuzzOverBlock(std::string_view block, long from, long to) {
  std::vector<OverEntry> entries;
  if (!CheckOverBlock(block, from, to, entries).empty()) return;
  long previous = from - 1;
  for (const OverEntry& e : entries) {
    if (e.Number < from || e.Number > to || e.Number <= previous) FuzzFinding("an overview number out of range or order");
    if (!e.Id.empty() && !IsMessageId(e.Id)) FuzzFinding("an overview id that is no Message-ID");
    previous = e.Number;
  }
}

void FuzzArticleStatus(std::string_view status, long number) {
  if (!CheckArticleStatus(status, number, "").empty()) return;
  std::string_view rest = status.substr(status.find(' ') + 1);
  std::string_view said = rest.substr(0, rest.find(' '));
  if (said.find_first_not_of("0123456789") != std::string_view::npos || said.empty())
    FuzzFinding("a 220 taken whose number is not digits");
  std::size_t digits = said.find_first_not_of('0');
  if (digits == std::string_view::npos || said.substr(digits) != std::to_string(number))
    FuzzFinding("a 220 taken for another number");
}

void FuzzNames(std::string_view text) {
  if (IsGroupName(text) && (!Printable(text) || text.find_first_of(":,*?[]\\!") != std::string_view::npos))
    FuzzFinding("a group name .newsrc or a wildmat cannot hold");
  if (IsMessageId(text) && (!Printable(text) || text.size() > 250 || text.front() != '<' || text.back() != '>' ||
                            text.find('@') == std::string_view::npos || text.find('>') != text.size() - 1))
    FuzzFinding("a Message-ID out of form");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  std::string_view text(reinterpret_cast<const char*>(data) + 3, size - 3);
  const long from = 1 + data[1] * 3, to = from + data[2];
  switch (data[0] % 4) {
    case 0: FuzzGroupReply(text); break;
    case 1: FuzzOverBlock(text, from, to); break;
    case 2: FuzzArticleStatus(text, from); break;
    default: FuzzNames(text); break;
  }
  return 0;
}
