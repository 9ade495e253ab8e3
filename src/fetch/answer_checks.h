#pragma once
// What qwkfetch checks in a server's answers before it marks anything done,
// and in the names that reach its files. Each check returns "" when the
// answer reads as asked, else why not, one phrase for a message.
#include <string>
#include <string_view>
#include <vector>

// RFC 3977's article numbers run from 1 to 2^31-1; a water mark may be 0.
constexpr long MaxArticleNumber = 2147483647L;

struct GroupNumbers {
  long Count = 0, Low = 0, High = 0;
};
// "211 count low high group": whole numbers within the bound, the count no
// more than low..high holds, and the group the one asked for.
std::string CheckGroupReply(std::string_view status, std::string_view group, GroupNumbers& numbers);

struct OverEntry {
  long Number = 0;
  std::string Id;        // "" when the line gives none that is a Message-ID
  long long Bytes = -1;  // the ":bytes" field, -1 when it gives none
  bool Placeholder = false;  // a server's stand-in (placeholder_id.h)
};
// Every line of an OVER block for from..to: a whole number in that range,
// each above the one before.
std::string CheckOverBlock(std::string_view block, long from, long to, std::vector<OverEntry>& entries);

// "220 number <id>" for ARTICLE number: that number, a "<...>", and the
// Message-ID the overview gave when it gave one.
std::string CheckArticleStatus(std::string_view status, long number, std::string_view overview_id);
// The Message-ID word of a 220 line ("" when it has none).
std::string_view ArticleStatusId(std::string_view status);
// The text of an article begins with a header field "Name: ...": a status
// line taken for text (a 220 without its block) does not.
bool BeginsWithHeaderField(std::string_view text);

// A newsgroup name as RFC 3977 has it and as .newsrc can hold it: printable
// US-ASCII without the wildmat characters ("*?[]\\!,"), ":" or a blank, at
// most 497 bytes.
bool IsGroupName(std::string_view name);
// A Message-ID of RFC 5536's syntax: "<" id-left "@" id-right ">", at most
// 250 bytes.
bool IsMessageId(std::string_view id);
