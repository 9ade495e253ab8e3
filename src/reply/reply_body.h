#pragma once
// The text of a reply's body: byte 227 ends a line (LF and CR LF do too, as
// some readers write them); the blanks that fill the last block and the empty
// lines at the end go; leading "To: ", "From: " and "Subject: " lines, the
// readers' way to carry fields longer than 25 characters, leave the body.
#include <string>
#include <string_view>
#include <vector>

struct ReplyText {
  std::vector<std::string> Lines;
  std::string ToLine;       // the values of the leading lines, "" when absent
  std::string FromLine;
  std::string SubjectLine;
};

ReplyText SplitReplyBody(std::string_view body);
