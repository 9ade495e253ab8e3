#pragma once
// A setup for "/OUT" runs: the example configuration (packet HOMEBBS), a
// conference list, the posting settings HOMEBBS.OUT (news/ and mail/ under
// the root), and the packet HOMEBBS.QWK that the replies answer, built from
// originals laid out as the "/IN" run writes them.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/in_process_run.h"
#include "support/rep_builder.h"
#include "support/scratch.h"

// One message of the packet: its number, conference, 25-character subject
// field and the header copies at the top of its body ("Date: ...", ...).
struct QwkOriginal {
  int Number = 1;
  int Conference = 1;
  std::string Subject;
  std::vector<std::string> Copies;
  std::vector<std::string> Lines;  // the text after the empty line
};

// MESSAGES.DAT: the packet header block and the messages.
std::string BuildQwkMessages(const std::vector<QwkOriginal>& originals);
// CONTROL.DAT naming conferences 0 ("electronic.mail") and names[0] as 1, ...
std::string BuildControlDat(const std::vector<std::string>& names);

struct ReplySetup {
  ScratchDir Dir;
  std::string Program;
  explicit ReplySetup(const std::vector<std::string>& list = {"comp.misc", "sci.space"});
  // Gives back the work directory's lock that a run took.
  ~ReplySetup();
  // HOMEBBS.OUT with these four lines.
  void WriteSettings(const std::string& address, const std::string& news, const std::string& mail,
                     const std::string& organization);
  // qwk/HOMEBBS.QWK holding CONTROL.DAT for the conferences and the originals.
  void WritePacket(const std::vector<std::string>& conferences, const std::vector<QwkOriginal>& originals);
  // qwk/NAME (default HOMEBBS.REP) zipped from the replies.
  void WriteReplies(const std::vector<ReplyMessage>& replies, const std::string& name = "HOMEBBS.REP",
                    const std::string& packet_id = "HOMEBBS");
  std::string RepPath() const { return Dir / "qwk/HOMEBBS.REP"; }
  InProcessResult Run(const std::string& direction = "/out");
  // The files of news/ or mail/, by name, in name order.
  std::vector<std::string> Files(const std::string& subdir) const;
  // The content of the only file of the directory ("" unless there is one).
  std::string OnlyFile(const std::string& subdir) const;
};

// Dates of the articles come out in UTC whatever the machine's zone, while
// one lives.
struct UtcZone {
  std::string Saved;
  bool Had = false;
  UtcZone();
  ~UtcZone();
};

// The conference list of ReplySetup holds comp.misc (1) and sci.space (2);
// this packet added alt.new (3) after them.
extern const std::vector<std::string> PacketConferences;
// Originals of that packet, by number and conference.
extern const std::vector<QwkOriginal> Originals;

ReplyMessage Reply(char status, int conference, const std::string& to, const std::string& subject, long reference,
                   const std::vector<std::string>& lines);

// The header lines of a converted file (continuation lines joined) and its body.
struct Parsed {
  std::map<std::string, std::string> Headers;
  std::string Body;
};
Parsed Parse(const std::string& text);
