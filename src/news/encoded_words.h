#pragma once
// Header text with MIME encoded words (RFC 2047: "=?charset?B?...?=" in
// base64, "=?charset?Q?...?=" in its quoted-printable form) decoded.
#include <string>
#include <string_view>

// The text as UTF-8: each encoded word in a charset iconv knows decoded,
// the blanks between two encoded words dropped; an encoded word that does
// not decode stays as it is. The other text is taken as UTF-8 when it reads
// as such, else as Latin-1.
std::string DecodeEncodedWords(std::string_view text);
