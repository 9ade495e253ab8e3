#include "reply/door_requests.h"

#include "base/numbers.h"
#include "base/text.h"
#include "packet/door_id.h"
#include "packet/qwk_header.h"

namespace {
// The blank-separated words of a line, at most max of them (the last one
// keeps the rest of the line).
std::vector<std::string_view> Words(std::string_view line, std::size_t max) {
  std::vector<std::string_view> words;
  line = Trim(line);
  while (!line.empty()) {
    if (words.size() + 1 == max) {
      words.push_back(line);
      break;
    }
    std::size_t end = 0;
    while (end < line.size() && !IsBlankOrTab(line[end])) ++end;
    words.push_back(line.substr(0, end));
    line = TrimLeft(line.substr(end));
  }
  return words;
}

// A group name or pattern as a news server takes it: no blanks or controls.
bool IsGroupText(std::string_view text) {
  if (text.empty() || text.size() > 255) return false;
  for (char c : text)
    if (static_cast<unsigned char>(c) <= ' ' || c == 127) return false;
  return true;
}
}  // namespace

std::vector<DoorRequest> ParseToDoorExt(std::string_view text) {
  std::vector<DoorRequest> requests;
  while (!text.empty() && requests.size() < MaxDoorRequests) {
    std::string_view line = TakeLine(text);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string_view> w = Words(line, 4);
    if (w.size() != 3 || !SameIgnoringCase(w[0], "AREA")) continue;
    long number = 0;
    if (!WholeNumber(w[1], 0, 65535, number)) continue;
    DoorRequest r;
    r.Conference = static_cast<std::uint32_t>(number);
    if (w[2] == "D") r.Ask = DoorAsk::DropArea;
    else if (w[2] == "a" || w[2] == "p" || w[2] == "g") r.Ask = DoorAsk::AddArea;
    else continue;
    requests.push_back(r);
  }
  return requests;
}

bool IsDoorMessage(const PacketReply& reply) {
  if (!SameIgnoringCase(Trim(reply.To), DoorControlName)) return false;
  if (reply.Conference == 0) return true;
  std::string_view subject = Trim(reply.Subject);
  return SameIgnoringCase(subject, "ADD") || SameIgnoringCase(subject, "DROP");
}

std::vector<DoorRequest> DoorMessageRequests(const PacketReply& reply) {
  std::vector<DoorRequest> requests;
  if (!IsDoorMessage(reply)) return requests;
  std::string_view subject = Trim(reply.Subject);
  if (reply.Conference != 0) {
    bool add = SameIgnoringCase(subject, "ADD");
    requests.push_back({add ? DoorAsk::AddArea : DoorAsk::DropArea, reply.Conference, ""});
    return requests;
  }
  std::string_view body = reply.Body;
  while (!body.empty() && requests.size() < MaxDoorRequests) {
    std::size_t end = body.find(static_cast<char>(QwkLineEnd));
    std::string_view line = body.substr(0, end);
    body.remove_prefix(end == std::string_view::npos ? body.size() : end + 1);
    std::vector<std::string_view> w = Words(line, 3);
    if (w.size() != 2 || !IsGroupText(w[1])) continue;
    DoorRequest r;
    r.Text = w[1];
    if (SameIgnoringCase(w[0], "SUBSCRIBE")) r.Ask = DoorAsk::Subscribe;
    else if (SameIgnoringCase(w[0], "UNSUBSCRIBE")) r.Ask = DoorAsk::Unsubscribe;
    else if (SameIgnoringCase(w[0], "LIST")) r.Ask = DoorAsk::List;
    else continue;
    requests.push_back(r);
  }
  return requests;
}
