#pragma once
// One article as qwkfetch writes it into a spool file, so that zt reads it
// back as exactly one message with its whole body:
// - a "From " line (sender and mailbox date) before it, which separates it
//   from the article before in any year;
// - body lines that begin with "From ", after any number of ">", get one
//   ">" more, as mboxrd quotes them, so no body line separates;
// - no "Lines:" header: servers do not check it, and zt stops the body at
//   that count (counting a line of over 255 characters more than once);
// - the header fields zt reads spelled as it reads them ("FROM:" becomes
//   "From:"), since an article whose From: or Date: it misses would run
//   into the next one;
// - an empty line between header and body, even for an article without a
//   body, and an empty line after it.
#include <string>
#include <string_view>

// The "From " line for an article stored at the given time (seconds since
// 1970, shown in UTC): "From qwkfetch Fri Jan  1 10:00:00 2027".
std::string SpoolFromLine(long long unix_seconds);
// Appends the article (LF line ends, as the news client gives it) in spool
// form. True when it holds a byte 26, at which zt ends the file's data: the
// caller ends the spool file after it, so that no later article is lost.
bool AppendSpoolArticle(std::string& out, std::string_view from_line, std::string_view article);
// The Message-ID of the article's header, "" when it has none or one that
// cannot be a history key (blanks or control bytes in it).
std::string ArticleMessageId(std::string_view article);
