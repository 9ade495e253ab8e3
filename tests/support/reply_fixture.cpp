#include "support/reply_fixture.h"

#include <algorithm>
#include <filesystem>

#include "dos/dos_file.h"
#include "support/run_fixture.h"

namespace fs = std::filesystem;

namespace {
constexpr char LineEnd = static_cast<char>(227);

std::string Field(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}
}  // namespace

std::string BuildQwkMessages(const std::vector<QwkOriginal>& originals) {
  std::string bytes = Field("Produced by Qmail Compatible ZT v1.01", 64) + "\r\n" + Field("", 60) + "\r\n";
  for (const QwkOriginal& m : originals) {
    std::string body;
    for (const std::string& line : m.Copies) body += line + LineEnd;
    body += LineEnd;
    for (const std::string& line : m.Lines) body += line + LineEnd;
    body.resize((body.size() + 127) / 128 * 128, ' ');
    std::string h = "-" + Field(std::to_string(m.Number), 7) + Field("04-05-93", 8) + Field("13:45", 5) +
                    Field("ALL", 25) + Field("Someone", 25) + Field(m.Subject, 25) + Field("", 12) +
                    Field("", 8) + Field(std::to_string(body.size() / 128 + 1), 6);
    h += static_cast<char>(225);
    h += static_cast<char>(m.Conference & 0xFF);
    h += static_cast<char>(m.Conference >> 8);
    h += static_cast<char>(m.Number & 0xFF);
    h += static_cast<char>(m.Number >> 8);
    h += '\0';
    bytes += h + body;
  }
  return bytes;
}

std::string BuildControlDat(const std::vector<std::string>& names) {
  std::string text = "Example News Hub\r\nSpringfield\r\n+1 555 0100\r\nSysOp, Sysop\r\n00000 ,HOMEBBS\r\n"
                     "12-22-2026, 08:00:00\r\nJane Reader\r\nMENU\r\n0\r\n0\r\n" +
                     std::to_string(names.size()) + "\r\n0\r\nelectronic.mail\r\n";
  for (std::size_t i = 0; i < names.size(); ++i) text += std::to_string(i + 1) + "\r\n" + names[i] + "\r\n";
  return text;
}

ReplySetup::ReplySetup(const std::vector<std::string>& list) {
  WriteExampleSetup(Dir.Path, "HOMEBBS.CFG");
  Program = Dir / "zt";
  std::string text;
  for (const std::string& name : list) text += name + "\r\n";
  WriteFileBytes(Dir / "HOMEBBS.LST", text);
  MakeDirectory(Dir / "news");
  MakeDirectory(Dir / "mail");
  WriteSettings("jane@example.org", Dir / "news/", Dir / "mail/", "Example News Hub");
}

ReplySetup::~ReplySetup() { DosUnlockDirectory(); }

void ReplySetup::WriteSettings(const std::string& address, const std::string& news, const std::string& mail,
                               const std::string& organization) {
  WriteFileBytes(Dir / "HOMEBBS.OUT", address + "\r\n" + news + "\r\n" + mail + "\r\n" + organization + "\r\n");
}

void ReplySetup::WritePacket(const std::vector<std::string>& conferences,
                             const std::vector<QwkOriginal>& originals) {
  std::string problem = ZipReplyPacket(Dir / "qwk/HOMEBBS.QWK", {{"CONTROL.DAT", BuildControlDat(conferences)},
                                                                {"MESSAGES.DAT", BuildQwkMessages(originals)}});
  if (!problem.empty()) throw std::runtime_error(problem);
}

void ReplySetup::WriteReplies(const std::vector<ReplyMessage>& replies, const std::string& name,
                              const std::string& packet_id) {
  std::string problem = WriteReplyPacket(Dir / ("qwk/" + name), packet_id, replies);
  if (!problem.empty()) throw std::runtime_error(problem);
}

InProcessResult ReplySetup::Run(const std::string& direction) { return RunSequenceInProcess(Program, {"HOMEBBS", direction}); }

std::vector<std::string> ReplySetup::Files(const std::string& subdir) const {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(Dir / subdir, ignored)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReplySetup::OnlyFile(const std::string& subdir) const {
  std::vector<std::string> names = Files(subdir);
  return names.size() == 1 ? ReadFileBytes(Dir / (subdir + "/" + names[0])) : std::string();
}
