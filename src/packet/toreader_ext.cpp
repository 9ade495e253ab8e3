#include "packet/toreader_ext.h"

#include "base/run_end.h"
#include "io/file_error_stop.h"
#include "io/text_file.h"
#include "setup/conference_table.h"
#include "setup/config.h"

std::string ToReaderExtText(int highest, const std::vector<bool>& dropped) {
  std::string text;
  for (int n = 0; n <= highest; ++n) {
    bool gone = static_cast<std::size_t>(n) < dropped.size() && dropped[static_cast<std::size_t>(n)];
    text += "AREA " + std::to_string(n) + " " + (gone ? "" : "a") + (n == 0 ? "I" : "U") + "\r\n";
  }
  return text;
}

void WriteToReaderExt(const std::vector<bool>& dropped) {
  std::string path = Config.WorkDir.Str() + "TOREADER.EXT";
  TextFileWriter file;
  if (!CreateTextFile(file, path)) StopRun("Unable to create: " + PathAndReason(path, file.CreateError));
  std::string text = ToReaderExtText(ConferenceTable.HighestNumber, dropped);
  std::string_view rest = text;
  while (!rest.empty()) {
    std::string_view line = rest.substr(0, rest.find("\r\n"));
    WriteTextLine(file, line);
    rest.remove_prefix(line.size() + 2);
  }
  CloseTextFile(file);
}
