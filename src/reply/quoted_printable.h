#pragma once
// Quoted-printable (RFC 2045) for a body whose lines are too long for a
// mail or news line (998 bytes): each line is cut by soft line breaks into
// lines of at most 76 characters, and reads back exactly as it was.
#include <string>
#include <string_view>

constexpr std::size_t MaxBodyLineBytes = 998;

// The LF-ended lines of text, encoded; LF line ends.
std::string QuotedPrintable(std::string_view text);
