#include "fetch/newsrc.h"

#include "base/text.h"

NewsrcGroup* FindNewsrcGroup(Newsrc& newsrc, std::string_view name) {
  for (NewsrcGroup& g : newsrc.Groups)
    if (g.Name == name) return &g;
  return nullptr;
}

NewsrcGroup& NewsrcGroupFor(Newsrc& newsrc, std::string_view name) {
  if (NewsrcGroup* g = FindNewsrcGroup(newsrc, name)) return *g;
  newsrc.Groups.push_back(NewsrcGroup{std::string(name), true, {}});
  return newsrc.Groups.back();
}

bool ParseNewsrc(std::string_view text, Newsrc& newsrc, std::string& fault) {
  newsrc = Newsrc{};
  int number = 0;
  while (!text.empty()) {
    ++number;
    std::string_view line = TakeLine(text);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (Trim(line).empty()) continue;
    std::size_t mark = line.find_first_of(":!");
    std::string_view name = mark == std::string_view::npos ? std::string_view() : Trim(line.substr(0, mark));
    if (name.empty() || name.find_first_of(" \t") != std::string_view::npos) {
      fault = "line " + std::to_string(number) + ": not \"group: numbers\"";
      return false;
    }
    NewsrcGroup group{std::string(name), line[mark] == ':', {}};
    if (!ParseRanges(line.substr(mark + 1), group.Done)) {
      fault = "line " + std::to_string(number) + ": numbers of " + group.Name + " do not read";
      return false;
    }
    if (FindNewsrcGroup(newsrc, group.Name)) {
      fault = "line " + std::to_string(number) + ": " + group.Name + " listed twice";
      return false;
    }
    newsrc.Groups.push_back(std::move(group));
  }
  return true;
}

std::string FormatNewsrc(const Newsrc& newsrc) {
  std::string out;
  for (const NewsrcGroup& g : newsrc.Groups) {
    out += g.Name;
    out += g.Subscribed ? ':' : '!';
    std::string ranges = FormatRanges(g.Done);
    if (!ranges.empty()) out += ' ' + ranges;
    out += '\n';
  }
  return out;
}
