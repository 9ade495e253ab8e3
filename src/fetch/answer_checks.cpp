#include "fetch/answer_checks.h"

#include "base/numbers.h"
#include "fetch/placeholder_id.h"
#include "nntp/nntp_connection.h"

namespace {

bool ReadNumber(std::string_view text, long low, long& n) { return WholeNumber<long>(text, low, MaxArticleNumber, n); }

std::string Quoted(std::string_view text) { return "\"" + NntpPrintable(text, 60) + "\""; }

// The next blank-separated word of rest, taken off it.
std::string_view TakeWord(std::string_view& rest) {
  std::size_t end = rest.find(' ');
  std::string_view word = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return word;
}

// The tab-separated field of an overview line (0: the number).
std::string_view OverField(std::string_view line, int index) {
  for (int i = 0; i < index; ++i) {
    std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return {};
    line.remove_prefix(tab + 1);
  }
  return line.substr(0, line.find('\t'));
}

// RFC 5322's atext, the letters of a dot-atom.
bool IsAtext(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  for (char s : std::string_view("!#$%&'*+-/=?^_`{|}~"))
    if (c == s) return true;
  return false;
}

bool IsDotAtom(std::string_view text) {
  if (text.empty() || text.front() == '.' || text.back() == '.') return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(IsAtext(text[i]) || (text[i] == '.' && text[i - 1] != '.'))) return false;
  return true;
}

// "[" *mdtext "]": printable, without "[", "]", "\\" or ">".
bool IsNoFoldLiteral(std::string_view text) {
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') return false;
  for (char c : text.substr(1, text.size() - 2))
    if (c < 33 || c > 126 || c == '[' || c == ']' || c == '\\' || c == '>') return false;
  return true;
}

}  // namespace

std::string CheckGroupReply(std::string_view status, std::string_view group, GroupNumbers& numbers) {
  std::string_view rest = status;
  TakeWord(rest);  // the code
  GroupNumbers n;
  std::string_view count = TakeWord(rest), low = TakeWord(rest), high = TakeWord(rest);
  std::string_view name = TakeWord(rest);
  if (!ReadNumber(count, 0, n.Count) || !ReadNumber(low, 0, n.Low) || !ReadNumber(high, 0, n.High))
    return "the numbers of " + Quoted(status) + " are not whole numbers from 0 to 2^31-1";
  if (n.Count > 0 && (n.Low < 1 || n.High < n.Low || n.Count - 1 > n.High - n.Low))
    return "the count and range of " + Quoted(status) + " do not agree";
  if (name != group) return "the server answered for another group: " + Quoted(status);
  numbers = n;
  return "";
}

std::string CheckOverBlock(std::string_view block, long from, long to, std::vector<OverEntry>& entries) {
  entries.clear();
  long previous = from - 1;
  while (!block.empty()) {
    std::size_t end = block.find('\n');
    std::string_view line = block.substr(0, end);
    block = end == std::string_view::npos ? std::string_view() : block.substr(end + 1);
    OverEntry e;
    std::string_view number = OverField(line, 0);
    if (!ReadNumber(number, 1, e.Number)) return "an overview line's number " + Quoted(number) + " is not a whole number";
    if (e.Number < from || e.Number > to)
      return "the overview lists " + std::to_string(e.Number) + " for " + std::to_string(from) + "-" + std::to_string(to);
    if (e.Number <= previous)
      return "the overview lists " + std::to_string(e.Number) + " after " + std::to_string(previous) +
             " (not in ascending order)";
    previous = e.Number;
    std::string_view id = OverField(line, 4);
    if (IsMessageId(id)) e.Id = id;
    e.Placeholder = IsPlaceholderId(id);
    long long bytes = 0;
    if (WholeNumber<long long>(OverField(line, 6), 0, 1ll << 50, bytes)) e.Bytes = bytes;
    entries.push_back(std::move(e));
  }
  return "";
}

std::string CheckArticleStatus(std::string_view status, long number, std::string_view overview_id) {
  std::string_view rest = status;
  TakeWord(rest);
  std::string_view said = TakeWord(rest), id = TakeWord(rest);
  long n = 0;
  if (!ReadNumber(said, 1, n) || n != number)
    return "the server answered ARTICLE " + std::to_string(number) + " with " + Quoted(status);
  // Only its shape: an article whose Message-ID is not one is still an
  // article (StoreArticle keeps it out of the history).
  if (id.size() < 3 || id.front() != '<' || id.back() != '>')
    return "the server's answer to ARTICLE " + std::to_string(number) + " gives no Message-ID: " + Quoted(status);
  if (!overview_id.empty() && id != overview_id)
    return "the server answered ARTICLE " + std::to_string(number) + " with " + std::string(id) + ", the overview said " +
           std::string(overview_id);
  return "";
}

std::string_view ArticleStatusId(std::string_view status) {
  TakeWord(status);
  TakeWord(status);
  return TakeWord(status);
}

bool BeginsWithHeaderField(std::string_view text) {
  text = text.substr(0, text.find('\n'));
  std::size_t colon = text.find(':');
  if (colon == 0 || colon == std::string_view::npos) return false;
  for (char c : text.substr(0, colon))
    if (c < 33 || c > 126) return false;
  return true;
}

bool IsGroupName(std::string_view name) {
  if (name.empty() || name.size() > 497) return false;
  for (char c : name)
    if (c < 0x22 || c > 0x7e || c == '*' || c == ',' || c == ':' || c == '?' || c == '[' || c == '\\' || c == ']')
      return false;
  return true;
}

bool IsMessageId(std::string_view id) {
  if (id.size() < 5 || id.size() > 250 || id.front() != '<' || id.back() != '>') return false;
  std::string_view core = id.substr(1, id.size() - 2);
  std::size_t at = core.rfind('@');
  if (at == std::string_view::npos) return false;
  std::string_view left = core.substr(0, at), right = core.substr(at + 1);
  return IsDotAtom(left) && (IsDotAtom(right) || IsNoFoldLiteral(right));
}
