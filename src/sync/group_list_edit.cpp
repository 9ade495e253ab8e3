#include "sync/group_list_edit.h"

#include "base/text.h"

namespace {
constexpr std::size_t NameWidth = 60;

bool Names(std::string_view line, std::string_view group) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return Trim(line).substr(0, NameWidth) == Trim(group).substr(0, NameWidth);
}
}  // namespace

bool ListHolds(std::string_view text, std::string_view group) {
  while (!text.empty())
    if (Names(TakeLine(text), group)) return true;
  return false;
}

bool RemoveFromList(std::string& text, std::string_view group) {
  std::string kept;
  std::string_view rest = text;
  bool removed = false;
  while (!rest.empty()) {
    std::size_t start = static_cast<std::size_t>(rest.data() - text.data());
    std::string_view line = TakeLine(rest);
    std::size_t end = static_cast<std::size_t>(rest.data() - text.data());
    if (Names(line, group)) removed = true;
    else kept.append(text, start, end - start);
  }
  if (removed) text = std::move(kept);
  return removed;
}

bool AddToList(std::string& text, std::string_view group) {
  if (ListHolds(text, group)) return false;
  std::string_view end = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  if (!text.empty() && text.back() != '\n') text += end;
  text += Trim(group);
  text += end;
  return true;
}
