#pragma once
// One article as qwkfetch writes it into a spool file, so that zt reads it
// back as exactly one message with its whole body, whatever its bytes. zt
// cuts a line after 255 characters (the rest reads as the next line), drops
// carriage returns and ends a line, or the data, at byte 26; so:
// - a "From " line (sender and mailbox date) before it, which separates it
//   from the article before in any year;
// - carriage returns and bytes 26 left out, which zt never shows;
// - in the body, wherever zt will begin a line (a line's start, or the rest
//   after a cut), a rest beginning "From " after any number of ">" gets
//   one ">" more, as mboxrd quotes lines, so no body line separates;
// - in the header, each piece after a cut begins with a blank, so that no
//   part of a long line reads as a field or as the header's end;
// - no "Lines:" header: servers do not check it, and zt stops the body at
//   that count (counting a line of over 255 characters more than once);
// - the header fields zt reads spelled as it reads them ("FROM:" becomes
//   "From:"), and "From: unknown" or a "Date:" of the time stored added
//   where the header gives none, since zt reads an article whose From: or
//   Date: it misses on into the next one;
// - an empty line between header and body, even for an article without a
//   body, and an empty line after it.
#include <string>
#include <string_view>

// The "From " line for an article stored at the given time (seconds since
// 1970, shown in UTC): "From qwkfetch Fri Jan  1 10:00:00 2027".
std::string SpoolFromLine(long long unix_seconds);
// Appends the article (LF line ends, as the news client gives it), stored
// at the given time, in spool form.
void AppendSpoolArticle(std::string& out, long long stored_at, std::string_view article);
// The Message-ID of the article's header, "" when it has none or one that
// cannot be a history key (blanks or control bytes in it).
std::string ArticleMessageId(std::string_view article);
