#include "packet/index_builder.h"
#include "base/run_end.h"

#include <array>
#include <charconv>
#include <cstring>

#include "base/paths.h"
#include "io/file_queries.h"
#include "console/screen.h"
#include "io/dos_codes.h"
#include "io/file_error_stop.h"
#include "io/file_ops.h"
#include "packet/index_feed.h"
#include "packet/ndx_record.h"
#include "packet/qwk_header.h"
#include "setup/run_tally.h"

namespace {

// Record numbers count blocks of the message file.
constexpr std::uint16_t PacketBlockBytes = QwkBlockBytes;
constexpr std::uint16_t WindowRecords = 512;
constexpr std::uint8_t ProgressAttr = 0x5F;
// Conference indexes kept open at once. Messages of a few conferences
// alternate all through a packet; closing and opening an index at every
// change would cost several system calls per message.
constexpr std::size_t KeptIndexes = 32;

struct KeptIndex {
  std::uint32_t Conference = 0;
  std::string Name;
  BufFile File;
  std::uint64_t LastUse = 0;  // 0: the slot is free
};

// The state of one run, alive from set-up to the end of the pass.
struct IndexRun {
  std::uint32_t PacketSize = 0;
  std::string Directory;
  std::int64_t CurrentRecord = 0;
  std::uint32_t CurrentConference = 0;
  std::uint8_t ConferenceByte = 0;
  std::string ConferenceIndexName;
  // The index of the current conference when it did not open: it is closed
  // on leaving, and opening is tried again at the next visit.
  BufFile ConferenceIndex;
  int CurrentSlot = -1;  // the slot of Kept holding the current index; -1: ConferenceIndex
  std::array<KeptIndex, KeptIndexes> Kept;
  std::uint64_t Uses = 0;
  BufFile PersonalIndex;
};
IndexRun Indexing;

constexpr std::size_t ProgressLineBytes = 78;

// " Indexing conference # ..." on row 24, shown at every change of
// conference. The longest numbers still leave the line's last characters
// blank.
void ShowProgress() {
  const std::uint32_t conference = Indexing.CurrentConference;
  const std::int64_t record = Indexing.CurrentRecord;
  const std::uint32_t packet_size = Indexing.PacketSize;
  char line[ProgressLineBytes];
  std::memset(line, ' ', sizeof line);
  char* p = line + 1;
  char* end = line + sizeof line;
  auto add = [&](std::string_view piece) { p = static_cast<char*>(std::memcpy(p, piece.data(), piece.size())) + piece.size(); };
  add("Indexing conference # ");
  p = std::to_chars(p, end, conference).ptr;
  add(" (");
  p = std::to_chars(p, end, record * PacketBlockBytes).ptr;
  add(" / ");
  p = std::to_chars(p, end, packet_size).ptr;
  add(")");
  WriteAt(2, 24, ProgressAttr, std::string_view(line, sizeof line));
}

// A packet whose index misses records would show wrong or empty areas in
// readers that trust it: no packet is made from it. A write that came up
// short stops the run at once, so a short write still set is the cause.
[[noreturn]] void StopOnIndexWriteError(std::string_view name) {
  int error = ShortWrite ? ShortWriteError : FileLastError();
  StopRun("Unable to write index file: " + PathAndReason(name, error ? error : DosGeneralFailure));
}

BufFile& CurrentIndex() { return Indexing.CurrentSlot < 0 ? Indexing.ConferenceIndex : Indexing.Kept[Indexing.CurrentSlot].File; }

void IndexMessage(bool personal, bool cancel) {
  auto record = static_cast<std::int32_t>(Indexing.CurrentRecord);
  if (personal) {
    WriteNdxRecord(Indexing.PersonalIndex, record);
    ++RunTally.PersonalMessages;
  }
  if (!cancel) WriteNdxRecord(CurrentIndex(), record);
}

// Makes the conference current, its index kept open from an earlier visit
// or opened now (in a free slot, or in place of the one unused longest).
void EnterConference(std::uint32_t conference, bool show_progress = true) {
  if (Indexing.CurrentSlot < 0 && !Indexing.ConferenceIndexName.empty()) CloseIndex(Indexing.ConferenceIndex, Indexing.ConferenceIndexName);
  Indexing.CurrentConference = conference;
  Indexing.ConferenceByte = conference <= 255 ? static_cast<std::uint8_t>(conference) : 0;
  ++Indexing.Uses;
  std::size_t slot_number = 0;
  for (std::size_t n = 0; n < KeptIndexes; ++n) {
    KeptIndex& k = Indexing.Kept[n];
    if (k.LastUse != 0 && k.Conference == conference) {
      k.LastUse = Indexing.Uses;
      Indexing.CurrentSlot = static_cast<int>(n);
      if (show_progress) ShowProgress();
      return;
    }
    if (k.LastUse < Indexing.Kept[slot_number].LastUse) slot_number = n;
  }
  // The name is needed only to open and close an index that is not kept.
  Indexing.ConferenceIndexName = Indexing.Directory + NdxFileName(conference);
  KeptIndex* slot = &Indexing.Kept[slot_number];
  if (slot->LastUse != 0) {
    CloseIndex(slot->File, slot->Name);
    *slot = KeptIndex{};
  }
  Indexing.ConferenceIndex = BufFile{};
  OpenIndexForAppend(Indexing.ConferenceIndex, Indexing.ConferenceIndexName);
  Indexing.CurrentSlot = -1;
  if (Indexing.ConferenceIndex.Buffer) {
    slot->Conference = conference;
    slot->Name = Indexing.ConferenceIndexName;
    slot->File = Indexing.ConferenceIndex;
    slot->LastUse = Indexing.Uses;
    Indexing.ConferenceIndex = BufFile{};
    Indexing.CurrentSlot = static_cast<int>(slot_number);
  }
  if (show_progress) ShowProgress();
}

void CloseConferenceIndexes() {
  if (Indexing.CurrentSlot < 0) CloseIndex(Indexing.ConferenceIndex, Indexing.ConferenceIndexName);
  for (KeptIndex& k : Indexing.Kept)
    if (k.LastUse != 0) CloseIndex(k.File, k.Name);
  Indexing.CurrentSlot = -1;
}

// The files a run holds, let go with their pending records unwritten, as the
// end of the process lets them go.
void ReleaseIndexFiles() {
  BufRelease(Indexing.ConferenceIndex);
  for (KeptIndex& k : Indexing.Kept) BufRelease(k.File);
  BufRelease(Indexing.PersonalIndex);
}

// A stop (EndRun) unwinds through the pass: the files and buffers it held
// are let go on the way out. After a whole pass they are closed already.
struct IndexFilesReleased {
  IndexFilesReleased() = default;
  IndexFilesReleased(const IndexFilesReleased&) = delete;
  IndexFilesReleased& operator=(const IndexFilesReleased&) = delete;
  ~IndexFilesReleased() { ReleaseIndexFiles(); }
};

}  // namespace

void OpenIndexForAppend(BufFile& index, std::string_view name) {
  if (!FileExists(name)) {
    int handle = FileCreate(name);
    if (handle == -1) StopOnIndexWriteError(name);
    FileClose(handle);  // empty: nothing is lost when this fails
  }
  BufOpen(index, name, WindowRecords, NdxRecordBytes);
  if (!index.Buffer) StopOnIndexWriteError(name);
  if (BufSeekEnd(index)) StopOnIndexWriteError(name);
}

void CloseIndex(BufFile& index, std::string_view name) {
  bool was_open = index.Buffer != nullptr;
  if (BufClose(index) && was_open) StopOnIndexWriteError(name);
  if (FileSizeOf(name) == 0) DeleteFileUnreported(name);
}

void WriteNdxRecord(BufFile& index, std::int32_t record) {
  MsbinBytes number = LongToMsbin(record);
  std::uint8_t bytes[NdxRecordBytes] = {number[0], number[1], number[2], number[3], Indexing.ConferenceByte};
  if (BufWrite(index, bytes)) StopOnIndexWriteError(index.Name);
}

namespace {
// The indexes opened before the first message, closed (and so deleted) empty.
void CloseWithoutMessages() {
  CloseConferenceIndexes();
  CloseIndex(Indexing.PersonalIndex, Indexing.Directory + "PERSONAL.NDX");
}
}  // namespace

void BuildIndexes(std::string_view messages_path, std::uint32_t packet_size) {
  Indexing = IndexRun{};
  IndexFilesReleased released;
  Indexing.PacketSize = packet_size;
  Indexing.Directory = DirectoryOf(messages_path);
  Indexing.CurrentRecord = 1;
  EnterConference(0, false);
  OpenIndexForAppend(Indexing.PersonalIndex, Indexing.Directory + "PERSONAL.NDX");
  if (IndexFeedCount() == 0) return CloseWithoutMessages();
  for (std::size_t i = 0; i < IndexFeedCount(); ++i) {
    IndexFeedEntry m = IndexFeedAt(i);
    Indexing.CurrentRecord = m.Record;
    if (m.Conference != Indexing.CurrentConference) EnterConference(m.Conference);
    IndexMessage(m.Personal, m.Cancel);
  }
  Indexing.CurrentRecord = packet_size / PacketBlockBytes;
  ShowProgress();
  CloseConferenceIndexes();
  CloseIndex(Indexing.PersonalIndex, Indexing.Directory + "PERSONAL.NDX");
}
