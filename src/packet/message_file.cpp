#include "packet/message_file.h"

#include <string>

#include "base/paths.h"
#include "base/run_end.h"
#include "io/dos_calls.h"
#include "io/file_error_stop.h"
#include "packet/index_feed.h"
#include "setup/config.h"
#include "setup/run_values.h"

PacketFilesRecord PacketFiles;
std::uint32_t PacketLimitBytes = PacketLimitBlocks * 128u;

namespace {
constexpr std::string_view FirstLine = "Produced by Qmail Compatible ZT v1.01 - Usenet articles to QWK";
constexpr std::string_view SecondLine = "Message file of a QWK packet, in 128-byte blocks";

// The first text is padded to 64, its line end makes 66, the second is padded to 126 and its line
// end makes 128. Longer texts would be cut by resize.
std::string MakeHeaderBlock() {
  std::string block(FirstLine);
  block.resize(64, ' ');
  block += "\r\n";
  block += SecondLine;
  block.resize(126, ' ');
  block += "\r\n";
  return block;
}

[[noreturn]] void CannotOpen(int error) {
  StopRun("Cannot open/create: " + PathAndReason(MessagesPath, error));
}
}  // namespace

std::string_view PacketHeaderBlock() {
  static const std::string block = MakeHeaderBlock();
  return block;
}

void ResetMessageCounts() {
  PacketFiles.MessageCounter = 0;
  PacketFiles.ArticlesLeftOut = 0;
}

void ResetPacketFiles() {
  if (PacketFiles.Messages.Handle >= 0) DosClose(PacketFiles.Messages.Handle);
  PacketFiles.Messages.Handle = -1;
  ResetMessageCounts();
  PacketFiles.ControlDatPath.clear();
}

void OpenMessageFile() {
  AllocateStreamBuffers(PacketFiles.Messages);
  DosResult opened = DosCreate(MessagesPath);
  if (opened.Error) CannotOpen(opened.Error);
  StartStream(PacketFiles.Messages, static_cast<int>(opened.Value), MessagesPath, 0, 0);
  std::string_view block = PacketHeaderBlock();
  StreamWrite(PacketFiles.Messages, block.data(), block.size());
  ResetMessageCounts();
  // The run begins the file, so it holds only what the conversion notes:
  // the index pass takes the messages from the notes.
  StartIndexFeed(RunValues.IndexWanted, Config.UserName.View());
}

void CloseMessageFile() {
  StreamClose(PacketFiles.Messages);
  if (PacketFiles.Messages.Error) StopOnMessageWriteError();
}

void StopOnMessageWriteError() {
  StopRun("Unable to write to disk!  Disk may be full!");
}
