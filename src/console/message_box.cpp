#include "console/message_box.h"

#include <string>

#include "console/console_text.h"

// Plain mode only until the terminal console lands.
void ShowMessage(std::string_view text) {
  std::string line(text.substr(0, 74));
  line += "\n";
  PlainErrorSink(line);
}
