// The whole conversion of one spool file of arbitrary bytes, with a
// conference list, then MESSAGES.DAT read back: it must walk by its block
// counts exactly to its end, every header in the message header layout.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/run_end.h"
#include "fuzz_support.h"
#include "io/memory_block.h"
#include "news/article_fields.h"
#include "news/message_writer.h"
#include "news/spool_scan.h"
#include "packet/message_file.h"
#include "run/conference_table.h"
#include "run/config.h"
#include "run/run_values.h"
#include "support/message_file_walk.h"

namespace {
std::string SpoolPath;

bool Prepare() {
  std::filesystem::create_directories(FuzzDir() + "spool");
  std::filesystem::create_directories(FuzzDir() + "work");
  Config.SpoolDir = FuzzDir() + "spool/";
  Config.WorkDir = FuzzDir() + "work/";
  Config.UserName = "John Smith";
  MessagesPath = Config.WorkDir.Str() + "MESSAGES.DAT";
  ListPath = FuzzDir() + "HOMEBBS.LST";
  WriteFuzzFile(ListPath, "comp.a\r\ncomp.b\r\nalt.test\r\n");
  SpoolPath = Config.SpoolDir.Str() + "ARTICLES";
  return true;
}

std::size_t CountLines(std::string_view bytes) {
  std::size_t lines = 1;
  for (char c : bytes)
    if (c == '\n' || c == 26) ++lines;
  return lines + bytes.size() / 255;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = Prepare();
  (void)ready;
  std::string_view spool(reinterpret_cast<const char*>(data), size);
  StartQuietRun();
  ResetMessageWriterForTests();
  ClearArticleFields();
  ResetConferences();
  ReadConferenceList();
  WriteFuzzFile(SpoolPath, spool);
  RemoveFuzzFile(MessagesPath);
  try {
    dos_getmem(SpoolBuffer, SpoolBufferBytes);
    OpenMessageFile();
    ConvertSpoolFile(SpoolPath);
    CloseMessageFile();
  } catch (const RunEnded& end) {
    FuzzFinding("the conversion ended the run with exit code " + std::to_string(end.ExitCode));
  }
  dos_freemem(SpoolBuffer);

  std::string image = ReadFileImage(MessagesPath);
  MessageFileWalk walk = WalkMessageFile(image, ConferenceTable.HighestNumber);
  if (!walk.Fault.empty()) FuzzFinding("MESSAGES.DAT: " + walk.Fault);
  // Every message comes from lines of the spool, each line at most 256
  // bytes of body and at most a few header blocks: the file cannot outgrow
  // its input by more than that.
  std::size_t lines = CountLines(spool);
  if (walk.Messages.size() > lines) FuzzFinding("more messages than spool lines");
  if (image.size() > 128 + lines * 1024 + 2 * size) FuzzFinding("MESSAGES.DAT grew beyond its input");
  for (std::size_t i = 1; i < walk.Messages.size(); ++i)
    if (walk.Messages[i].Number <= walk.Messages[i - 1].Number) FuzzFinding("message numbers do not increase");
  if (ReadFileImage(SpoolPath) != spool) FuzzFinding("the spool file changed");
  return 0;
}
