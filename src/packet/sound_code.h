#pragma once
// A Soundex-style code of how a name sounds, five characters long: names
// spelled differently but sounding alike get the same code. Only equality of
// codes matters.
#include <string>
#include <string_view>

// The lead character unchanged (upper-cased when a to z), then up to four
// consonant-group digits, filled with "0" to 5 characters.
std::string SoundCode(std::string_view name);
