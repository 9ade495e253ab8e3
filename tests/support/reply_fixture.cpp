#include "support/reply_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "os/dos_file.h"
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
  // 64 + 2 + 60 + 2 bytes fill exactly one 128-byte block.
  std::string bytes = Field("Produced by Qmail Compatible ZT v1.01", 64) + "\r\n" + Field("", 60) + "\r\n";
  for (const QwkOriginal& m : originals) {
    std::string body;
    for (const std::string& line : m.Copies) body += line + LineEnd;
    // The empty line between the header copies and the text; it is written even without copies, so
    // the body is never empty.
    body += LineEnd;
    for (const std::string& line : m.Lines) body += line + LineEnd;
    // A body of 130 bytes grows to 256, and the header then counts 256 / 128 + 1 = 3 blocks.
    body.resize((body.size() + 127) / 128 * 128, ' ');
    // Appended piece by piece: a chain of + makes the optimised build warn of an overlap that cannot happen.
    std::string h = "-";
    for (const std::string& field :
         {Field(std::to_string(m.Number), 7), Field("04-05-93", 8), Field("13:45", 5), Field("ALL", 25),
          Field("Someone", 25), Field(m.Subject, 25), Field("", 12), Field("", 8),
          Field(std::to_string(body.size() / 128 + 1), 6)})
      h += field;
    h += static_cast<char>(225);
    h += static_cast<char>(m.Conference & 0xFF);
    h += static_cast<char>(m.Conference >> 8);
    // The number appears twice: as text after the dash and here as 16 bits, low byte first.
    h += static_cast<char>(m.Number & 0xFF);
    h += static_cast<char>(m.Number >> 8);
    h += '\0';
    bytes += h + body;
  }
  return bytes;
}

std::string BuildControlDat(const std::vector<std::string>& names) {
  // The eleventh line holds names.size(), one less than the conferences listed, because
  // electronic.mail is added as number 0.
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

ReplySetup::~ReplySetup() { UnlockDirectory(); }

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
  // name is the archive's and packet_id the .MSG member's, so a test can make them disagree.
  std::string problem = WriteReplyPacket(Dir / ("qwk/" + name), packet_id, replies);
  if (!problem.empty()) throw std::runtime_error(problem);
}

InProcessResult ReplySetup::Run(const std::string& direction) { return RunSequenceInProcess(Program, {"HOMEBBS", direction}); }

std::vector<std::string> ReplySetup::Files(const std::string& subdir) const {
  std::vector<std::string> names;
  std::error_code ignored;
  // With the error code, a missing directory gives an empty list instead of an exception; the sort
  // below is needed because iteration order is unspecified.
  for (const auto& entry : fs::directory_iterator(Dir / subdir, ignored)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReplySetup::OnlyFile(const std::string& subdir) const {
  std::vector<std::string> names = Files(subdir);
  return names.size() == 1 ? ReadFileBytes(Dir / (subdir + "/" + names[0])) : std::string();
}

UtcZone::UtcZone() {
  // Copied before setenv, which may invalidate the pointer; Had tells an unset TZ from an empty
  // one.
  if (const char* tz = std::getenv("TZ")) Saved = tz, Had = true;
  setenv("TZ", "UTC0", 1);
  tzset();
}

UtcZone::~UtcZone() {
  if (Had) setenv("TZ", Saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

const std::vector<std::string> PacketConferences = {"comp.misc", "sci.space", "alt.new"};

// The third value is the subject field, at most 25 characters; the Subject copy below it has the
// full text. Message 2 lies in conference 0 and has no Newsgroups; message 11 lacks From and
// Message-ID and has stray blanks and an empty name in its group list.
const std::vector<QwkOriginal> Originals = {
    {5, 2, "Space FAQ 12/15 - Controv",
     {"Date: Mon, 5 Apr 1993 13:45:00 GMT", "Newsgroups: sci.space,sci.answers",
      "From: faq@space.example (FAQ Keeper)", "Subject: Space FAQ 12/15 - Controversial Questions",
      "Message-ID: <faq12@space.example>", "References: <a@x.example> <b@y.example>"},
     {"The FAQ text."}},
    {6, 2, "Re: Orbits and more",
     {"From: pat@orbit.example", "Subject: Re: Orbits and more", "Message-ID: <orbits@orbit.example>"},
     {"Text."}},
    {7, 1, "Hello",
     {"From: bob@example.com (Bob)", "Newsgroups: comp.misc", "Subject: Hello",
      "Reply-To: bob-replies@example.com", "Message-ID: <hello@example.com>"},
     {"Hello all."}},
    {9, 3, "Brand new group topic",
     {"From: new@new.example", "Newsgroups: alt.new", "Subject: Brand new group topic",
      "Message-ID: <new@new.example>"},
     {"First."}},
    {2, 0, "Lunch?", {"From: carol@example.net", "Subject: Lunch?", "Message-ID: <lunch@example.net>"}, {"Noon?"}},
    {11, 1, "Spaced", {"Newsgroups: comp.misc , ,sci.space ", "Subject: Spaced"}, {"x"}},
};

ReplyMessage Reply(char status, int conference, const std::string& to, const std::string& subject, long reference,
                   const std::vector<std::string>& lines) {
  ReplyMessage r;
  r.Status = status;
  r.Conference = conference;
  r.To = to;
  r.Subject = subject;
  r.Reference = reference;
  r.Lines = lines;
  return r;
}

Parsed Parse(const std::string& text) {
  Parsed p;
  std::size_t end = text.find("\n\n");
  // end + 1 keeps the last header line's newline, which the loop uses to find where the line
  // stops.
  std::string head = text.substr(0, end == std::string::npos ? text.size() : end + 1);
  p.Body = end == std::string::npos ? "" : text.substr(end + 2);
  std::string last;
  std::size_t at = 0;
  while (at < head.size()) {
    std::size_t nl = head.find('\n', at);
    std::string line = head.substr(at, nl - at);
    at = nl + 1;
    if (!line.empty() && line[0] == ' ') {
      // Joined to the header read last, with its leading blank and without the newline.
      p.Headers[last] += line;
      continue;
    }
    // Splits at the first colon and blank, so "Subject: Re: Orbits" gives Subject and "Re:
    // Orbits"; a repeated name keeps the last value.
    std::size_t colon = line.find(": ");
    last = line.substr(0, colon);
    p.Headers[last] = line.substr(colon + 2);
  }
  return p;
}

