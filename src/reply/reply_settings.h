#pragma once
// The posting settings: a file beside the configuration, its path the
// configuration's with ".OUT" for its extension, in the configuration's
// style (fixed lines, no keys; LF, CR LF or CR).
//   1 the user's e-mail address
//   2 the news directory
//   3 the mail directory (empty: replies that are mail are refused)
//   4 an Organization (may be empty)
// Read only when there is a reply packet to convert.
#include <string>
#include <string_view>

struct ReplySettingsRecord {
  std::string Address;
  std::string NewsDir;  // "" or ending with "/"
  std::string MailDir;  // "" (no mail) or ending with "/"
  std::string Organization;
};

std::string OutPathFor(std::string_view config_path);
// The settings of the file at path. A missing file, or one without
// an address (a line 1 holding "@" and no blank or bracket), ends the run: "Unable to open OUT file: "
// and the path, exit code 1.
ReplySettingsRecord ReadReplySettings(const std::string& path);
