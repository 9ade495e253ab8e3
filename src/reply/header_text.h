#pragma once
// Header values of internet mail and news from the bytes of a reply: control
// characters out, 8-bit text as UTF-8 in encoded words, names quoted where
// the syntax needs it, long values folded.
#include <string>
#include <string_view>

enum class TextCharset { Ascii, Utf8, Cp437 };

// 7-bit, valid UTF-8, or else code page 437 (what DOS readers write).
TextCharset CharsetOf(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes);
// The bytes as UTF-8: unchanged unless they are code page 437.
std::string AsUtf8(std::string_view bytes);
// A text cut to a field's width: a UTF-8 character that the cut split in
// two is dropped, so that the rest still reads as UTF-8.
std::string_view WithoutSplitCharacter(std::string_view field);
// Control characters (tab included) become blanks; blanks at both ends go.
std::string HeaderSafe(std::string_view value);
// An unstructured value (UTF-8): as it is when 7-bit, else encoded words.
std::string UnstructuredValue(std::string_view utf8);
// "Name <address>", the name quoted or encoded when it must be; the address
// alone when the name is empty.
std::string MailboxValue(std::string_view name_utf8, std::string_view address);
// "Name: value" folded at blanks so that lines stay within 78 characters
// where the words allow it; each continuation line begins with a blank.
std::string FoldedHeader(std::string_view name, std::string_view value);
