/*
 * Lays a reply out in memory as header and padded body, joins the replies behind an identifier
 * block and zips the result. ReplyRecord and ReplyBlocks both size the body from ReplyBodyBytes,
 * so the default count in the header matches the blocks written. A set BlockCount changes only the
 * header field, not the body's length. WriteReplyPacket runs the whole path.
 */
#include "support/rep_builder.h"

#include <filesystem>

#include "support/scratch.h"
#include "support/shell_run.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t Block = 128;
constexpr char LineEnd = static_cast<char>(227);

// The text cut or blank-padded to width.
std::string Field(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

}  // namespace

std::string ReplyBodyBytes(const ReplyMessage& reply) {
  // A RawBody that is set but empty still wins over Lines and gives a reply of one block.
  if (reply.RawBody) return *reply.RawBody;
  std::string body;
  for (const std::string& line : reply.Lines) body += line + LineEnd;
  return body;
}

long ReplyBlocks(const ReplyMessage& reply) {
  // Rounds up: a body of 129 bytes takes 2 blocks, 3 with the header; an empty one leaves 1.
  return 1 + static_cast<long>((ReplyBodyBytes(reply).size() + Block - 1) / Block);
}

std::string ReplyHeaderBlock(const ReplyMessage& reply) {
  // The widths must add up to 128, since a field's offset comes only from what was appended before
  // it.
  std::string h;
  h += reply.Status;
  h += Field(reply.NumberField ? *reply.NumberField : std::to_string(reply.Conference), 7);
  h += Field(reply.Date, 8);
  h += Field(reply.Time, 5);
  h += Field(reply.To, 25);
  h += Field(reply.From, 25);
  h += Field(reply.Subject, 25);
  h += Field(reply.Password, 12);
  // Without an override, Reference 0 leaves eight blanks, not the digit 0.
  h += Field(reply.ReferenceField ? *reply.ReferenceField : reply.Reference ? std::to_string(reply.Reference) : "", 8);
  h += Field(std::to_string(reply.BlockCount ? *reply.BlockCount : ReplyBlocks(reply)), 6);
  h += static_cast<char>(reply.Active);
  h += static_cast<char>(reply.Conference & 0xFF);
  h += static_cast<char>((reply.Conference >> 8) & 0xFF);
  h += "   ";
  return h;
}

std::string ReplyRecord(const ReplyMessage& reply) {
  std::string body = ReplyBodyBytes(reply);
  body.resize((body.size() + Block - 1) / Block * Block, ' ');
  return ReplyHeaderBlock(reply) + body;
}

std::string BuildReplyMessages(const std::string& packet_id, const std::vector<ReplyMessage>& replies) {
  std::string bytes = Field(packet_id, Block);
  for (const ReplyMessage& reply : replies) bytes += ReplyRecord(reply);
  return bytes;
}

std::string ZipReplyPacket(const std::string& rep_path,
                           const std::vector<std::pair<std::string, std::string>>& members) {
  ScratchDir staging;
  std::string names;
  for (const auto& [name, bytes] : members) {
    WriteFileBytes(staging / name, bytes);
    names += " " + ShellQuote(name);
  }
  // Made absolute because the command below changes into the staging directory first.
  std::string archive = fs::absolute(rep_path).string();
  std::error_code ignored;
  fs::remove(archive, ignored);
  // zip adds ".zip" to a name without a dot; the archive is made under a
  // name with one and moved into place.
  std::string made = staging / "packet.zip";
  ShellResult r = RunShell("cd " + ShellQuote(staging.Path) + " && zip -q -X packet.zip" + names + " && mv " +
                           ShellQuote(made) + " " + ShellQuote(archive));
  // The && chain ends at its first failure, so a failed cd, zip or mv is reported here alike.
  if (r.ExitCode != 0) return "zip failed (exit code " + std::to_string(r.ExitCode) + "): " + r.Err;
  return "";
}

std::string WriteReplyPacket(const std::string& rep_path, const std::string& packet_id,
                             const std::vector<ReplyMessage>& replies) {
  return ZipReplyPacket(rep_path, {{packet_id + ".MSG", BuildReplyMessages(packet_id, replies)}});
}
