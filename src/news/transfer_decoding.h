#pragma once
// The two MIME content transfer encodings of text (RFC 2045) undone.
#include <string>
#include <string_view>

// Base64; characters outside its alphabet are passed over, and decoding
// stops at the first "=" of the padding.
std::string DecodeBase64(std::string_view text);
// Quoted-printable: "=XY" is the byte XY, "=" at the end of a line joins it
// to the next; an "=" not followed by two hexadecimal digits stays. With
// header_form ("Q" of an encoded word), "_" is a blank.
std::string DecodeQuotedPrintable(std::string_view text, bool header_form = false);
