#pragma once
// Where the round finds reply packets: where readers save them. BBSID.REP
// (in any letter case) in the output directory (there also a plain
// BBSID.MSG, as zt takes it), in MultiMail's default reply directory
// ~/mmail/up/, and in the directories that CONFIG.REPLIES names, one a line
// (LF, CR LF or CR; beside the configuration, named as the .OUT file is; blank lines and
// lines beginning with "#" are passed over; a relative directory is taken
// from the configuration's directory, as the other settings are).
#include <string>
#include <string_view>
#include <vector>

std::string ReplyDirsPathFor(const std::string& config_path);
// The directories of the settings' text, each ending with "/".
std::vector<std::string> ParseReplyDirs(std::string_view text, const std::string& config_dir);

struct ReplyPlaces {
  std::vector<std::string> Dirs;  // the output directory first
  std::string Error;              // the settings file could not be read
};
// home: "" when there is none (no ~/mmail/up/ then).
ReplyPlaces ReplyDirectories(const std::string& config_path, const std::string& output_dir, const std::string& home);
// The reply packets in dirs, each file once (a directory named twice, or
// two names of one file), the oldest first (by modification time, then path).
std::vector<std::string> FindReplyPackets(const std::vector<std::string>& dirs, const std::string& bbs_id);
// Whether name is a reply packet's: BBSID.REP or BBSID.MSG in any letter case.
bool IsReplyPacketName(std::string_view name, const std::string& bbs_id);
// The newest of the round's packets in the output directory (ending with
// "/"): the one the reader opened last (MultiMail writes its read marks into
// it when it closes it), whose messages the replies answer. A file of such a
// name that is no archive is passed over; "" when there is none.
std::string PacketAnswered(const std::string& output_dir, const std::string& bbs_id);
