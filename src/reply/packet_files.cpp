#include "reply/packet_files.h"
#include "base/run_end.h"

#include <vector>

#include "base/text.h"
#include "os/archive_read.h"
#include "os/whole_file.h"
#include "io/dos_codes.h"
#include "io/file_error_stop.h"

namespace {

std::string TooLarge(const std::string& path) {
  return "Reply packet is larger than " + std::to_string(MaxReplyMessageBytes >> 20) + " MiB: " + path;
}

std::string ReadPlainFile(const std::string& path) {
  // A pipe put in its place must not make the run wait, holding the lock.
  std::string bytes;
  WholeRead read = ReadWholeFile(path, bytes, {Links::Follow, MaxReplyMessageBytes, NameMatching::DosCase});
  if (read.Error) StopOnFileError(DosErrorOf(read.Error), read.Error.Operation == OsOp::Read ? "reading" : "opening", path);
  if (read.TooLarge) StopRun(TooLarge(path));
  return bytes;
}

void StopOnArchive(const ArchiveOutcome& outcome, const std::string& what, const std::string& path) {
  if (outcome.Error) StopOnFileError(outcome.Error, "reading", path);
  StopRun("Unable to read " + what + ": " + path + " (" + outcome.Problem + ")");
}

}  // namespace

std::string ReadReplyMessages(const std::string& path, const std::string& member_name, bool plain) {
  if (plain) return ReadPlainFile(path);
  std::string bytes;
  bool found = false, too_large = false;
  int members = 0;
  ArchiveVisitor visitor;
  visitor.MaxUnpackedBytes = MaxReplyArchiveBytes;
  visitor.Wants = [&](std::string_view name) { return SameIgnoringCase(name, member_name) && ++members == 1; };
  visitor.Data = [&](const std::uint8_t* data, std::size_t count) {
    if (bytes.size() + count > MaxReplyMessageBytes) {
      too_large = true;
      return false;
    }
    bytes.append(reinterpret_cast<const char*>(data), count);
    return true;
  };
  visitor.MemberEnd = [&](std::string_view) { found = true; };
  ArchiveOutcome outcome = ReadArchive(path, visitor);
  if (too_large) StopRun(TooLarge(path));
  if (!outcome.Ok()) StopOnArchive(outcome, "reply packet", path);
  if (!found) StopRun("No " + member_name + " in reply packet: " + path);
  if (members > 1) StopRun("Reply packet holds " + member_name + " more than once: " + path);
  return bytes;
}

OriginalPacket ReadOriginalPacket(const std::string& path, const std::set<MessageKey>& wanted) {
  OriginalPacket packet;
  packet.Present = true;
  std::string control;
  bool control_found = false;
  MessageScan scan;
  scan.Wanted = wanted;
  scan.Found = &packet.Originals;
  enum { None, Control, Messages } reading = None;
  ArchiveVisitor visitor;
  visitor.Wants = [&](std::string_view name) {
    if (SameIgnoringCase(name, "CONTROL.DAT") && !control_found) reading = Control;
    else if (SameIgnoringCase(name, "MESSAGES.DAT") && !wanted.empty()) reading = Messages;
    else reading = None;
    return reading != None;
  };
  visitor.Data = [&](const std::uint8_t* data, std::size_t count) {
    if (reading == Control) {
      if (control.size() + count > MaxControlDatBytes) return false;
      control.append(reinterpret_cast<const char*>(data), count);
    } else {
      ScanMessages(scan, data, count);
    }
    return true;
  };
  visitor.MemberEnd = [&](std::string_view) {
    if (reading == Control) control_found = true;
    if (reading == Messages) EndMessageScan(scan);
  };
  ArchiveOutcome outcome = ReadArchive(path, visitor);
  if (!outcome.Ok()) StopOnArchive(outcome, "packet", path);
  if (!control_found) StopRun("No CONTROL.DAT in packet: " + path);
  packet.Conferences = ParseControlDat(control);
  return packet;
}
