#include "run/command_line.h"

#include "os/environment.h"

std::string ReadCommandTail() {
  std::string tail;
  for (const std::string& argument : ProgramArguments()) {
    tail += ' ';
    tail += argument;
  }
  return tail;
}

std::vector<std::string> CommandWords(std::string_view tail) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < tail.size()) {
    while (i < tail.size() && static_cast<unsigned char>(tail[i]) <= 32) ++i;
    std::size_t start = i;
    while (i < tail.size() && static_cast<unsigned char>(tail[i]) > 32) ++i;
    // Blanks at the end of the tail add no empty word.
    if (i > start) words.emplace_back(tail.substr(start, i - start));
  }
  return words;
}
