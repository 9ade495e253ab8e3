// The "/OUT" run on a reply packet of arbitrary bytes, as a plain message
// file or as an archive, against a packet with originals of its own. The
// run must end, either converting or refusing; it may write nothing but
// DIGEST.art in news/ and DIGEST.mail in mail/, and nothing at all when it
// refuses; what it writes must be a header of well-formed lines, an empty
// line and a body.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "base/run_end.h"
#include "fuzz_support.h"
#include "reply/reply_settings.h"
#include "run/convert_replies.h"
#include "setup/conference_table.h"
#include "setup/config.h"
#include "setup/run_values.h"
#include "support/message_file_walk.h"

namespace fs = std::filesystem;

namespace {

// Ends each line inside a message body, where a text file would have a line feed.
const char LineEnd = static_cast<char>(227);

// Pads with spaces or cuts to exactly width characters, so the fixed offsets of a header hold
// whatever the text's length.
std::string Field(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// One message of the packet's MESSAGES.DAT with its header copies.
std::string Original(int number, int conference, const std::string& subject, const std::string& copies) {
  std::string body = copies + LineEnd + "Text." + LineEnd;
  // Rounds up to whole 128-byte blocks: 130 bytes give 257 / 128 = 2 blocks, so 256 bytes.
  body.resize((body.size() + 127) / 128 * 128, ' ');
  // The text fields take 1 + 7 + 8 + 5 + 25 + 25 + 25 + 20 + 6 = 122 bytes and the six bytes
  // appended below complete the 128-byte header. The block count includes the header itself, so a
  // body of 256 bytes is entered as 3.
  std::string h = "-" + Field(std::to_string(number), 7) + Field("04-05-93", 8) + Field("13:45", 5) +
                  Field("ALL", 25) + Field("Someone", 25) + Field(subject, 25) + Field("", 20) +
                  Field(std::to_string(body.size() / 128 + 1), 6);
  h += static_cast<char>(225);
  // The conference number takes two bytes, low byte first; with the high byte fixed at zero, only
  // numbers up to 255 can be given.
  h += static_cast<char>(conference);
  h += '\0';
  h += static_cast<char>(number);
  h += '\0';
  h += '\0';
  return h + body;
}

bool Prepare() {
  const std::string& dir = FuzzDir();
  for (const char* sub : {"qwk", "news", "mail", "stage"}) fs::create_directories(dir + sub);
  Config.OutputDir = dir + "qwk/";
  Config.BbsId = "HOMEBBS";
  Config.UserName = "Jane Reader";
  RunValues.ConfigPath = dir + "HOMEBBS.CFG";
  RunValues.ListPath = dir + "HOMEBBS.LST";
  WriteFuzzFile(RunValues.ListPath, "comp.misc\r\nsci.space\r\n");
  WriteFuzzFile(dir + "HOMEBBS.OUT", "jane@example.org\n" + dir + "news/\n" + dir + "mail/\nOrg\n");
  std::string e(1, LineEnd);
  std::string messages = Field("Produced by Qmail Compatible ZT v1.01", 64) + "\r\n" + Field("", 60) + "\r\n";
  messages += Original(1, 1, "Hello", "From: bob@example.com" + e + "Subject: Hello" + e +
                                          "Message-ID: <hello@example.com>" + e + "References: <a@b>");
  messages += Original(2, 3, "New group", "From: new@example.com" + e + "Newsgroups: alt.new" + e +
                                              "Subject: New group topic");
  messages += Original(3, 0, "Mail", "From: carol@example.net" + e + "Reply-To: c@example.net");
  WriteFuzzFile(dir + "stage/MESSAGES.DAT", messages);
  WriteFuzzFile(dir + "stage/CONTROL.DAT",
                "BBS\r\nCity\r\n555\r\nSysOp, Sysop\r\n00000 ,HOMEBBS\r\n12-22-2026, 08:00:00\r\nJane\r\nMENU\r\n0\r\n"
                "0\r\n3\r\n0\r\nelectronic.mail\r\n1\r\ncomp.misc\r\n2\r\nsci.space\r\n3\r\nalt.new\r\n");
  std::string zip = "cd " + dir + "stage && zip -q -X ../qwk/HOMEBBS.QWK CONTROL.DAT MESSAGES.DAT";
  if (std::system(zip.c_str()) != 0) FuzzFinding("zip could not make the packet");
  return true;
}

bool IsDigestName(const std::string& name, const std::string& extension) {
  // The length is tested first, which also keeps substr(64) within the name.
  if (name.size() != 64 + extension.size() || name.substr(64) != extension) return false;
  for (std::size_t i = 0; i < 64; ++i)
    if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f'))) return false;
  return true;
}

void CheckConverted(const std::string& path, const std::string& digest) {
  std::string text = ReadFileImage(path);
  std::size_t end = text.find("\n\n");
  if (end == std::string::npos) FuzzFinding(path + ": no empty line after the header");
  // Keeps the line feed of the last header line, so the loop below finds an end for every line.
  std::string head = text.substr(0, end + 1);
  // The leading line feed in the pattern means the Message-ID has to stand at the start of a line,
  // after at least one other.
  if (head.find("\nMessage-ID: <" + digest + "@example.org>\n") == std::string::npos)
    FuzzFinding(path + ": Message-ID is not the file's digest");
  std::size_t start = 0;
  while (start < head.size()) {
    std::size_t nl = head.find('\n', start);
    std::string line = head.substr(start, nl - start);
    start = nl + 1;
    if (line.size() > 998) FuzzFinding(path + ": header line over 998 characters");
    // The cast keeps bytes above 127 from counting as negative and so as control characters.
    for (char c : line)
      if (static_cast<unsigned char>(c) < 32 && c != '\t') FuzzFinding(path + ": control character in the header");
    // A line that begins with a space continues the one before it and needs no field name.
    if (line.empty() || line[0] == ' ') continue;
    std::size_t colon = line.find(": ");
    // No space may come before the colon: "Subject: Hello" has its colon at 7 and its first space
    // at 8, while "Bad name: x" has them at 8 and 3 and is a finding.
    if (colon == std::string::npos || colon == 0 || line.find(' ') < colon) FuzzFinding(path + ": not a header line");
  }
  if (text.find('\r') != std::string::npos) FuzzFinding(path + ": CR in the file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = Prepare();
  (void)ready;
  if (size < 1) return 0;
  const std::string& dir = FuzzDir();
  std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  // The first byte picks the form and is not part of the packet. Bit 0 makes the rest an archive;
  // without it, bit 1 puts a 128-byte block with the BBS id in front. So 0 is a bare message file,
  // 2 one with its first block, and 3 an archive.
  bool archive = data[0] & 1;
  if (!archive && (data[0] & 2)) input = Field("HOMEBBS", 128) + input;
  std::string packet = dir + (archive ? "qwk/HOMEBBS.REP" : "qwk/HOMEBBS.MSG");
  // Files left by the previous input would otherwise be counted as written by this run.
  for (const char* sub : {"news", "mail"})
    for (const auto& e : fs::directory_iterator(dir + sub)) fs::remove(e.path());
  RemoveFuzzFile(dir + "qwk/HOMEBBS.REP");
  RemoveFuzzFile(dir + "qwk/HOMEBBS.MSG");
  WriteFuzzFile(packet, input);

  StartQuietRun();
  ResetConferences();
  ReadConferenceList();
  int exit_code = 0;
  try {
    ConvertReplies();
  } catch (const RunEnded& end) {
    // Without RunEnded the code stays 0, so returning normally and ending with 0 are both held to
    // the rules of a conversion.
    exit_code = end.ExitCode;
  }

  // What Prepare made, and the directories themselves. Any other path under the work directory
  // except the packet must be a converted message.
  std::set<std::string> allowed = {"HOMEBBS.OUT", "HOMEBBS.LST", "qwk", "qwk/HOMEBBS.QWK", "news", "mail",
                                   "stage", "stage/CONTROL.DAT", "stage/MESSAGES.DAT"};
  std::size_t written = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    std::string rel = e.path().string().substr(dir.size());
    if (allowed.count(rel) || rel == packet.substr(dir.size())) continue;
    std::string name = e.path().filename();
    bool art = rel.rfind("news/", 0) == 0 && IsDigestName(name, ".art");
    bool mail = rel.rfind("mail/", 0) == 0 && IsDigestName(name, ".mail");
    if (!art && !mail) FuzzFinding("a file outside the two directories or misnamed: " + rel);
    // The first 64 characters of the name are the digest that the file's Message-ID must repeat.
    CheckConverted(e.path(), name.substr(0, 64));
    ++written;
  }
  bool packet_left = fs::exists(packet);
  // A conversion that writes no file is accepted, but the packet must be gone even then.
  if (exit_code == 0 && packet_left) FuzzFinding("a converted reply packet was not removed");
  if (exit_code != 0 && written > 0) FuzzFinding("a refused reply packet wrote files");
  if (exit_code != 0 && (!packet_left || ReadFileImage(packet) != input))
    FuzzFinding("a refused reply packet did not stay as it was");
  return 0;
}
