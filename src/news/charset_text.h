#pragma once
// Text of any of the usual charsets made into the one a QWKE packet declares
// for its Usenet and mail areas: ISO-8859-1, which MultiMail shows right on
// a UTF-8 terminal under luit (its narrow curses shows UTF-8 as "?").
// Characters that Latin-1 lacks get a readable ASCII stand-in ("--" for an
// em dash, "EUR", straight quotes, "..."), else "[U+2603]": never a bare "?"
// and never dropped.
#include <string>
#include <string_view>

// True when the text is well-formed UTF-8 holding at least one byte above
// 127 (so not plain ASCII).
bool IsUtf8Beyond7Bit(std::string_view text);
// UTF-8 to Latin-1 with the stand-ins; a byte that does not read as UTF-8
// is taken as a Latin-1 character.
std::string Latin1FromUtf8(std::string_view utf8);
// Text in the charset named (any letter case; empty when none was given)
// appended to out as Latin-1. Without a charset, or with US-ASCII, text
// that reads as UTF-8 is taken as UTF-8 and anything else kept as it is;
// a charset that iconv does not know, or text that does not read in it, is
// also kept as it is.
void AppendAsLatin1(std::string_view charset, std::string_view text, std::string& out);
// The same as UTF-8 (for header words, joined before the last step); false
// when the charset is unknown or the text does not read in it.
bool AppendAsUtf8(std::string_view charset, std::string_view text, std::string& out);
