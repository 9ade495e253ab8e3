#pragma once
// The Message-ID of an article, from its header (the lines before the first
// empty one), field name in any letter case, folded lines joined: the text
// from "<" to ">". "" when the header holds none.
#include <string>
#include <string_view>

std::string MessageIdOf(std::string_view article);
