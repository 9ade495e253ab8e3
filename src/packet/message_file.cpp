#include "packet/message_file.h"

#include <string>

#include "base/paths.h"
#include "io/file_queries.h"
#include "base/run_end.h"
#include "console/message_box.h"
#include "dos/dos_file.h"
#include "setup/config.h"

std::uint16_t MessageCounter = 0;
MessageStream MessageFile;

namespace {
constexpr std::string_view FirstLine = "Produced by Qmail Compatible ZT v1.01 - Usenet articles to QWK";
constexpr std::string_view SecondLine = "Message file of a QWK packet, in 128-byte blocks";

std::string MakeHeaderBlock() {
  std::string block(FirstLine);
  block.resize(64, ' ');
  block += "\r\n";
  block += SecondLine;
  block.resize(126, ' ');
  block += "\r\n";
  return block;
}

[[noreturn]] void CannotOpen() {
  StopWithMessage("Cannot open/create: " + MessagesPath);
}
}  // namespace

std::string_view PacketHeaderBlock() {
  static const std::string block = MakeHeaderBlock();
  return block;
}

void OpenMessageFile() {
  AllocateStreamBuffers(MessageFile);
  DosResult opened = FileExists(MessagesPath) ? DosOpen(MessagesPath, DosReadWrite) : DosCreate(MessagesPath);
  if (opened.Error) CannotOpen();
  int handle = static_cast<int>(opened.Value);
  DosResult end = DosSeek(handle, 0, DosFromEnd);
  if (end.Error) {
    DosClose(handle);
    CannotOpen();
  }
  std::uint32_t size = static_cast<std::uint32_t>(end.Value);
  StartStream(MessageFile, handle, MessagesPath, size, size);
  if (size == 0) {
    std::string_view block = PacketHeaderBlock();
    StreamWrite(MessageFile, block.data(), block.size());
  }
  MessageCounter = 0;
}

void CloseMessageFile() {
  StreamClose(MessageFile);
  if (MessageFile.Error) StopOnMessageWriteError();
}

void StopOnMessageWriteError() {
  StopWithMessage("Unable to write to disk!  Disk may be full!");
}
