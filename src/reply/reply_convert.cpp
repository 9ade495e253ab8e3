#include "reply/reply_convert.h"

#include <nettle/base16.h>
#include <nettle/sha2.h>

#include <vector>

#include "base/text.h"
#include "os/local_zone.h"
#include "reply/header_text.h"
#include "reply/quoted_printable.h"
#include "reply/reply_body.h"
#include "reply/reply_date.h"
#include "reply/threading.h"

namespace {

// Room left for a subject on its header line.
constexpr std::size_t MaxValueBytes = 900;

// UTF-8 cut to at most max bytes, between characters.
std::string Cut(std::string text, std::size_t max) {
  if (text.size() > max) text = std::string(WithoutSplitCharacter(std::string_view(text).substr(0, max)));
  return text;
}

// Header lines of at most 998 bytes each; a word longer than that cannot be
// folded.
bool LinesFit(std::string_view header) {
  std::size_t at = 0;
  while (at <= header.size()) {
    std::size_t end = header.find('\n', at);
    if (end == std::string_view::npos) end = header.size();
    if (end - at > MaxBodyLineBytes) return false;
    at = end + 1;
  }
  return true;
}

// Without an "@", rfind gives npos and npos + 1 wraps to 0, so the whole text counts as the
// domain. Blanks, control characters and angle brackets are dropped to keep the Message-ID in one
// piece.
std::string DomainOf(std::string_view address) {
  std::string_view domain = address.substr(address.rfind('@') + 1);
  std::string out;
  for (char c : domain)
    if (static_cast<unsigned char>(c) > 32 && c != '>' && c != '<' && c != 127) out += c;
  return out.empty() ? std::string("localhost") : out;
}

// SHA-256 of the reply's fields, each ended by a NUL, then of its body, in
// lower-case hexadecimal.
std::string DigestOf(const ReplyRun& run, const PacketReply& r) {
  sha256_ctx state;
  sha256_init(&state);
  auto add = [&](std::string_view bytes) {
    sha256_update(&state, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
  };
  const std::string parts[] = {UpperCase(run.BbsId), std::to_string(r.Conference), r.To, r.Subject,
                               r.Date, r.Time, std::to_string(r.RefNumber)};
  for (const std::string& part : parts) {
    add(part);
    add(std::string_view("\0", 1));
  }
  add(r.Body);
  std::uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&state, sizeof digest, digest);
  std::string hex(BASE16_ENCODE_LENGTH(sizeof digest), '\0');
  base16_encode_update(hex.data(), sizeof digest, digest);
  return hex;
}

// An address out of a To value: as it is when it is 7-bit; else the part
// between "<" and ">", or the word that holds "@". An address of 8-bit
// bytes is none: mailers take no raw byte in a header.
std::string AddressValue(std::string_view value) {
  std::string safe = HeaderSafe(value);
  if (CharsetOf(safe) == TextCharset::Ascii) return safe;
  std::string address;
  std::size_t open = safe.find('<'), close = safe.find('>', open == std::string::npos ? 0 : open);
  if (open != std::string::npos && close != std::string::npos) {
    address = safe.substr(open, close - open + 1);
  } else if (std::size_t at = safe.find('@'); at != std::string::npos) {
    std::size_t start = safe.rfind(' ', at);
    start = start == std::string::npos ? 0 : start + 1;
    std::size_t end = safe.find(' ', at);
    address = safe.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }
  return CharsetOf(address) == TextCharset::Ascii ? address : std::string();
}

// A blank after each comma between addresses, where the list may fold.
std::string SpacedList(std::string_view list) {
  std::string out;
  bool quoted = false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    char c = list[i];
    out += c;
    if (c == '"' && (i == 0 || list[i - 1] != '\\')) quoted = !quoted;
    if (c == ',' && !quoted && i + 1 < list.size() && list[i + 1] != ' ') out += ' ';
  }
  return out;
}

// The address a mail reply goes to: the "To: " body line, the To field,
// the original's Reply-To, its From; the first that holds "@".
std::string MailAddress(std::string_view to_line, std::string_view to_field, const OriginalMessage* original) {
  std::vector<std::string_view> candidates = {to_line, to_field};
  if (original) {
    candidates.push_back(original->ReplyTo);
    candidates.push_back(original->From);
  }
  for (std::string_view c : candidates) {
    std::string value = AddressValue(c);
    if (value.find('@') != std::string::npos) return SpacedList(value);
  }
  return {};
}

// The groups of a Newsgroups line joined by bare commas, as news servers
// want them.
std::string NewsgroupsValue(std::string_view line) {
  std::string value;
  std::string safe = HeaderSafe(line);
  std::size_t at = 0;
  // The test is <= so that the text after the last comma gets its pass; that pass sets at to size
  // + 1 and ends the loop. "a.b, c.d,,e f" becomes "a.b,c.d": empty entries and entries with an
  // inner blank are dropped.
  while (at <= safe.size()) {
    std::size_t comma = safe.find(',', at);
    if (comma == std::string::npos) comma = safe.size();
    std::string_view group = Trim(std::string_view(safe).substr(at, comma - at));
    if (!group.empty() && group.find(' ') == std::string_view::npos) {
      if (!value.empty()) value += ',';
      value += group;
    }
    at = comma + 1;
  }
  return value;
}

std::string DateValue(const ReplyRun& run, const PacketReply& r) {
  LocalTime when;
  if (!ReplyDateTime(r.Date, r.Time, when)) when = run.RunTime;
  return MailDateText(when, UtcOffsetMinutes(when));
}

}  // namespace

bool ConvertReply(const ReplyRun& run, const PacketReply& r, ConvertedReply& out, std::string& reason) {
  std::string subject_shown = HeaderSafe(r.Subject);
  auto conference = run.Conferences.find(r.Conference);
  if (conference == run.Conferences.end()) {
    reason = "Conference " + std::to_string(r.Conference) + " is not in the packet: " + subject_shown;
    return false;
  }
  const OriginalMessage* original = nullptr;
  if (run.Originals && r.RefNumber > 0) {
    auto found = run.Originals->find({r.Conference, r.RefNumber});
    if (found != run.Originals->end()) original = &found->second;
  }
  // A number past the list may name another group in a packet made since
  // the reader opened its copy: only an original that the reply evidently
  // answers confirms it. A new thread past the list has none: the packet
  // confirms it when it was made before the replies were saved. A list that
  // changed since the packet is itself a change: nothing but an original
  // confirms its numbers.
  auto listed = run.ListNames.find(r.Conference);
  bool stable = r.Conference == 0 || (listed != run.ListNames.end() && listed->second == conference->second);
  bool new_thread = r.RefNumber == 0 && listed == run.ListNames.end() && run.PacketBeforeReplies;
  bool confirmed = original ? SubjectsMatch(r.Subject, original->Subject) : new_thread;
  if (!stable && !confirmed) {
    reason = "Packet has changed since this reply was written: " + subject_shown;
    return false;
  }

  ReplyText text = SplitReplyBody(r.Body);
  std::string subject = text.SubjectLine.empty() ? std::string(WithoutSplitCharacter(r.Subject)) : text.SubjectLine;
  if (original) subject = ReplySubject(subject, original->Subject);
  subject = Cut(HeaderSafe(AsUtf8(subject)), MaxValueBytes);
  if (subject.empty()) subject = "(no subject)";

  out = ConvertedReply{};
  out.IsMail = r.Conference == 0 || IsPrivateReply(r);
  out.Conference = r.Conference;
  out.ConferenceName = conference->second;
  std::string to;
  if (out.IsMail) {
    if (run.Settings.MailDir.empty()) {
      reason = "Mail replies need a mail directory (line 3 of the OUT file): " + subject_shown;
      return false;
    }
    to = MailAddress(text.ToLine, r.To, original);
    if (to.empty()) {
      reason = "No address to send this reply to: " + subject_shown;
      return false;
    }
  }
  out.Digest = DigestOf(run, r);
  out.FileName = out.Digest + (out.IsMail ? ".mail" : ".art");

  // Line by line: a reader's one code page 437 line among quoted UTF-8
  // text must not turn the rest into mojibake.
  std::string body;
  bool long_lines = false;
  for (const std::string& line : text.Lines) {
    std::string utf8 = AsUtf8(line);
    long_lines = long_lines || utf8.size() > MaxBodyLineBytes;
    body += utf8;
    body += '\n';
  }

  std::string& h = out.Text;
  h = "From: " + MailboxValue(AsUtf8(run.UserName), run.Settings.Address) + "\n";
  if (out.IsMail) {
    // Folded, never cut: a cut list drops recipients and makes a local
    // mailbox of the fragment.
    std::string to_line = FoldedHeader("To", to);
    if (!LinesFit(to_line)) {
      reason = "An address is too long for a header line: " + subject_shown;
      return false;
    }
    h += to_line + "\n";
  } else {
    std::string groups = original ? NewsgroupsValue(original->Newsgroups) : std::string();
    h += "Newsgroups: " + (groups.empty() ? conference->second : groups) + "\n";
  }
  h += FoldedHeader("Subject", UnstructuredValue(subject)) + "\n";
  h += "Date: " + DateValue(run, r) + "\n";
  h += "Message-ID: <" + out.Digest + "@" + DomainOf(run.Settings.Address) + ">\n";
  if (original) {
    if (out.IsMail && LooksLikeMessageId(original->MessageId)) h += "In-Reply-To: " + original->MessageId + "\n";
    std::string references = ReferencesValue(original->References, original->MessageId);
    if (!references.empty()) h += "References: " + references + "\n";
  }
  std::string organization = HeaderSafe(AsUtf8(run.Settings.Organization));
  if (!organization.empty()) h += FoldedHeader("Organization", UnstructuredValue(organization)) + "\n";
  h += std::string("User-Agent: ") + UserAgentText + "\n";
  bool ascii = CharsetOf(body) == TextCharset::Ascii;
  if (!ascii || long_lines) {
    h += "MIME-Version: 1.0\n";
    h += std::string("Content-Type: text/plain; charset=") + (ascii ? "us-ascii" : "UTF-8") + "\n";
    // Lines past the limit of mail and news lines go encoded, whole.
    h += std::string("Content-Transfer-Encoding: ") + (long_lines ? "quoted-printable" : "8bit") + "\n";
  }
  h += "\n";
  h += long_lines ? QuotedPrintable(body) : body;
  return true;
}
