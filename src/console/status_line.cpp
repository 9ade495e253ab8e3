#include "console/status_line.h"

#include <algorithm>
#include <cstring>

#include "console/screen.h"

void ShowStatusLine(std::string_view text) {
  char line[StatusLineWidth];
  std::memset(line, ' ', sizeof line);
  std::memcpy(line + 1, text.data(), std::min(text.size(), sizeof line - 1));
  WriteAt(2, 23, StatusLineAttr, std::string_view(line, sizeof line));
}
