#pragma once
// The command line: the tail after the program name and its words.
#include <string>
#include <string_view>
#include <vector>

// The command line after the program name, rebuilt from the arguments as one
// blank followed by the arguments joined with single blanks ("" without any).
std::string ReadCommandTail();
// The words of a command tail: every character of code 32 or below separates
// words; there is no quoting.
std::vector<std::string> CommandWords(std::string_view tail);
