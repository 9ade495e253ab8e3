#include "packet/index_builder.h"

#include <cstring>

#include "base/paths.h"
#include "base/run_end.h"
#include "base/text.h"
#include "console/screen.h"
#include "io/debug_output.h"
#include "packet/ndx_record.h"
#include "packet/sound_code.h"

namespace {

constexpr std::uint16_t PacketBlockBytes = 128;
constexpr std::uint16_t WindowRecords = 512;
constexpr std::size_t ToNameOffset = 21;
constexpr std::size_t SubjectOffset = 71;
constexpr std::size_t BlockCountOffset = 116;
constexpr std::size_t ConferenceOffset = 123;
constexpr std::string_view CancelMark = "cmsg cancel <";
constexpr std::uint8_t ProgressAttr = 0x5F;

// The state of one run, alive from set-up to the end of the walk.
struct IndexRun {
  std::string PacketPath;
  std::uint32_t PacketSize = 0;
  std::string UserCode;
  std::string Directory;
  std::int64_t CurrentRecord = 0;
  std::uint32_t CurrentConference = 0;
  std::uint8_t ConferenceByte = 0;
  std::string ConferenceIndexName;
  std::uint8_t Header[PacketBlockBytes] = {};
  BufFile PacketFile;
  BufFile ConferenceIndex;
  BufFile PersonalIndex;
};
IndexRun Run;

std::string_view Field(std::size_t offset, std::size_t width) {
  return {reinterpret_cast<const char*>(Run.Header) + offset, width};
}

// The number formed by the decimal digits of the text, others dropped.
std::int64_t DigitsOf(std::string_view text) {
  std::int64_t value = 0;
  for (char c : text)
    if (c >= '0' && c <= '9') value = value * 10 + (c - '0');
  return value;
}

void ShowProgress() {
  WriteAt(2, 24, ProgressAttr, ProgressLine(Run.CurrentConference, Run.CurrentRecord, Run.PacketSize));
}

[[noreturn]] void Fail(std::string_view line) {
  WriteDebugLine(line);
  EndRun(1);
}

// Returns false when the message ends the walk: a BlockCount without digits,
// of 0, or reaching past the end of the packet. Such a message is not indexed.
bool HandleMessage() {
  std::int64_t blocks = DigitsOf(Field(BlockCountOffset, 6));
  if (blocks < 1 || (Run.CurrentRecord - 1 + blocks) * PacketBlockBytes > Run.PacketSize) {
    Run.CurrentRecord = (std::int64_t{Run.PacketSize} + PacketBlockBytes) / PacketBlockBytes;
    return false;
  }
  auto record = static_cast<std::int32_t>(Run.CurrentRecord);
  if (SoundCode(UpperCase(Field(ToNameOffset, 25))) == Run.UserCode) WriteNdxRecord(Run.PersonalIndex, record);
  if (!Contains(Field(SubjectOffset, 25), CancelMark)) WriteNdxRecord(Run.ConferenceIndex, record);
  Run.CurrentRecord += blocks - 1;
  return true;
}

void ChangeConference(std::uint32_t conference) {
  CloseIndex(Run.ConferenceIndex, Run.ConferenceIndexName);
  Run.CurrentConference = conference;
  Run.ConferenceIndexName = Run.Directory + NdxFileName(conference);
  Run.ConferenceByte = conference <= 255 ? static_cast<std::uint8_t>(conference) : 0;
  OpenIndexForAppend(Run.ConferenceIndex, Run.ConferenceIndexName);
  ShowProgress();
}

// A run that ended at a failure line keeps its files open; an in-process
// caller that builds again gets them closed first.
void ReleaseEarlierRun() {
  BufClose(Run.PacketFile);
  BufClose(Run.ConferenceIndex);
  BufClose(Run.PersonalIndex);
  Run = IndexRun{};
}

}  // namespace

std::string IndexDirectory(std::string_view messages_path) {
  std::string dir = DirectoryOf(messages_path);
  // A packet in the root directory: its index files go there too.
  if (dir.empty() && !messages_path.empty() && messages_path[0] == '/') return "/";
  if (dir.empty()) return "./";
  dir += '/';
  return dir;
}

std::string ProgressLine(std::uint32_t conference, std::int64_t record, std::uint32_t packet_size) {
  std::string text = "Indexing conference # ";
  text += std::to_string(conference);
  text += " (";
  text += std::to_string(record * PacketBlockBytes);
  text += " / ";
  text += std::to_string(packet_size);
  text += ')';
  if (text.size() > 77) text.resize(77);
  std::string shown = " ";
  shown += PadRight(text, 76);
  return shown;
}

void OpenIndexForAppend(BufFile& index, std::string_view name) {
  if (!FileExists(name)) BufCreateEmpty(name);
  BufOpen(index, name, WindowRecords, NdxRecordBytes);
  // An index that did not open keeps no buffer and is written nowhere.
  if (index.Buffer) BufSeekEnd(index);
}

void CloseIndex(BufFile& index, std::string_view name) {
  BufClose(index);
  if (FileSizeOf(name) == 0) DeleteFile(name);
}

void WriteNdxRecord(BufFile& index, std::int32_t record) {
  if (!index.Buffer) return;
  MsbinBytes number = LongToMsbin(record);
  std::uint8_t bytes[NdxRecordBytes] = {number[0], number[1], number[2], number[3], Run.ConferenceByte};
  BufWrite(index, bytes);
}

void BuildIndexes(std::string_view messages_path, std::string_view user_name) {
  ReleaseEarlierRun();
  Run.PacketPath.assign(messages_path);
  Run.PacketSize = FileSizeOf(Run.PacketPath);
  Run.UserCode = SoundCode(user_name);
  Run.Directory = IndexDirectory(Run.PacketPath);

  BufOpen(Run.PacketFile, Run.PacketPath, WindowRecords, PacketBlockBytes);
  if (BufResult) Fail("Cannot open: " + Run.PacketPath);
  BufRead(Run.PacketFile, Run.Header);
  if (BufResult) Fail(Run.PacketPath + " packet header Read error!");

  Run.CurrentConference = 0;
  Run.ConferenceByte = 0;
  Run.CurrentRecord = 1;
  Run.ConferenceIndexName = Run.Directory + NdxFileName(0);
  OpenIndexForAppend(Run.ConferenceIndex, Run.ConferenceIndexName);
  OpenIndexForAppend(Run.PersonalIndex, Run.Directory + "PERSONAL.NDX");
  BufRead(Run.PacketFile, Run.Header);
  if (BufResult) Fail("Unexpected end of " + Run.PacketPath);

  // Record numbers stay whole 32-bit numbers: a packet of more than 65535
  // blocks is walked to its last message.
  for (;;) {
    ++Run.CurrentRecord;
    std::uint32_t conference = Run.Header[ConferenceOffset] | (Run.Header[ConferenceOffset + 1] << 8);
    if (conference != Run.CurrentConference) ChangeConference(conference);
    if (!HandleMessage()) break;
    BufSeek(Run.PacketFile, static_cast<std::uint32_t>(Run.CurrentRecord));
    BufRead(Run.PacketFile, Run.Header);
    if (BufResult || BufEof(Run.PacketFile)) break;
  }

  ShowProgress();
  BufClose(Run.PacketFile);
  CloseIndex(Run.ConferenceIndex, Run.ConferenceIndexName);
  CloseIndex(Run.PersonalIndex, Run.Directory + "PERSONAL.NDX");
}

void ResetIndexBuilderForTests() { ReleaseEarlierRun(); }
