#pragma once
// The Message-ID of an article, from its header (the lines before the first
// empty one), field name in any letter case, folded lines joined: the text
// from "<" to ">". "" when the header holds none.
#include <string>
#include <string_view>

std::string MessageIdOf(std::string_view article);
// True when the header has a Message-ID field at all, whether its value
// reads or not.
bool HasMessageIdField(std::string_view article);
// The Message-ID given to an article that has none (LF line ends): the
// SHA-256 of its bytes in hexadecimal, at the domain of its From address
// ("localhost" when it has none), so that the same file gets the same ID in
// every run and a retry is known by it.
std::string MadeMessageId(std::string_view article);
