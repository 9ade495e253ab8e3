/*
 * Has an outside Python checker parse a message, then splits the text it prints into header fields
 * and a body. ReadMessageStrictly reports a failed check or unusable output in Error; Header and
 * Count search the fields it stored.
 */
#include "support/strict_message.h"

#include <strings.h>

#include "support/shell_run.h"

namespace {

const std::string Checker = ZT_SOURCE_DIR "/tests/support/strict_mail.py";

bool SameName(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

}  // namespace

std::string StrictMessage::Header(const std::string& name) const {
  // The first match wins when a field is repeated; Count tells how many there are.
  for (const auto& [n, v] : Headers)
    if (SameName(n, name)) return v;
  return "";
}

int StrictMessage::Count(const std::string& name) const {
  int count = 0;
  for (const auto& h : Headers) count += SameName(h.first, name);
  return count;
}

std::string StrictCheckerMissing() {
  if (RunShell("command -v python3").ExitCode != 0) return "python3 is not installed";
  return "";
}

StrictMessage ReadMessageStrictly(const std::string& path) {
  StrictMessage m;
  ShellResult r = RunShell("python3 " + ShellQuote(Checker) + " " + ShellQuote(path));
  if (r.ExitCode != 0) {
    m.Error = r.Err.empty() ? "the checker failed with exit code " + std::to_string(r.ExitCode) : r.Err;
    return m;
  }
  // "== path", the fields one a line, an empty line, the body.
  std::size_t at = r.Out.find('\n');
  if (at == std::string::npos) {
    m.Error = "the checker printed nothing";
    return m;
  }
  ++at;
  // Each pass takes one complete line; the first empty one ends the fields, and the rest is kept
  // unsplit as the body.
  for (std::size_t end; (end = r.Out.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string line = r.Out.substr(at, end - at);
    if (line.empty()) {
      m.Body = r.Out.substr(end + 1);
      return m;
    }
    std::size_t colon = line.find(": ");
    if (colon == std::string::npos) colon = line.find(':');
    // The min covers a field without a value: in "Subject:" the colon is at 7, and 9 is cut to the
    // length 8, so the value is empty and substr does not throw.
    m.Headers.emplace_back(line.substr(0, colon),
                           colon == std::string::npos ? "" : line.substr(std::min(line.size(), colon + 2)));
  }
  m.Error = "the checker printed no body";
  return m;
}
