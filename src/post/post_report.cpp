#include "post/post_report.h"

#include "os/std_streams.h"

void ReportPosted(std::string_view line) {
  std::string text(line);
  text += '\n';
  WriteAll(1, text);
}

void ReportFailure(std::string_view line) {
  std::string text = "qwkpost: ";
  text += line;
  text += '\n';
  WriteAll(2, text);
}

std::string Shown(std::string_view path) {
  std::string shown(path);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  return shown;
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string path(dir);
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}
