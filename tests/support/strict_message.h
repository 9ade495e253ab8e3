#pragma once
// A mail or news file read by strict_mail.py (Python's email package with
// its strict policy, and the checks it adds): whether it is sound, and its
// header fields and body as that parser decodes them.
#include <string>
#include <utility>
#include <vector>

struct StrictMessage {
  std::string Error;  // empty when the file is a sound message
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Body;  // decoded to UTF-8 text
  // The value of the field (names compared in any case); "" when absent.
  std::string Header(const std::string& name) const;
  int Count(const std::string& name) const;
};

// "" when python3 can run the checker, else what is missing.
std::string StrictCheckerMissing();
StrictMessage ReadMessageStrictly(const std::string& path);
