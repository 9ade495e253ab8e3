// The whole conversion of one spool file of arbitrary bytes, with a
// conference list, then MESSAGES.DAT read back: it must walk by its block
// counts exactly to its end, every header in the message header layout.
// The input may stand behind a filler article, so that it crosses the
// refill of the line reader. An input of odd length is converted in the
// QWKE form (leading lines, the text decoded).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/run_end.h"
#include "fuzz_support.h"
#include "io/memory_block.h"
#include "news/article_fields.h"
#include "news/message_writer.h"
#include "news/qwke_article.h"
#include "news/spool_scan.h"
#include "packet/message_file.h"
#include "setup/conference_table.h"
#include "setup/config.h"
#include "setup/run_values.h"
#include "support/message_file_walk.h"

namespace {
std::string SpoolPath;

bool Prepare() {
  SpoolPath = PrepareConversion("comp.a\r\ncomp.b\r\nalt.test\r\n", "ARTICLES");
  return true;
}

// An input whose first byte has its high bit set stands after a filler
// article that leaves 64 x (first byte & 127) bytes of the first buffer
// load: the rest of the input then crosses the refill of the line reader.
std::string SpoolFrom(std::string_view input) {
  if (input.empty() || !(static_cast<unsigned char>(input[0]) & 0x80)) return std::string(input);
  std::size_t left = 64u * (static_cast<unsigned char>(input[0]) & 0x7F);
  std::string spool = "From filler@site.example Mon Jun  5 10:00:00 1995\nFrom: filler@site.example\n"
                      "Date: 5 Jun 1995 10:00\n\n";
  std::size_t filler = SpoolBufferBytes - left;
  while (spool.size() + 64 <= filler) spool += std::string(63, 'x') + "\n";
  if (spool.size() < filler) spool += std::string(filler - spool.size() - 1, 'y') + "\n";
  spool.append(input.substr(1));
  return spool;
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
  const std::string spool = SpoolFrom({reinterpret_cast<const char*>(data), size});
  StartQuietRun();
  StartMessageWriter();
  ClearArticleFields();
  ResetConferences();
  ReadConferenceList();
  WriteFuzzFile(SpoolPath, spool);
  RemoveFuzzFile(MessagesPath);
  PacketForm form;
  form.Qwke = size % 2 == 1;
  try {
    ScopedBlock spool_buffer(SpoolBuffer, SpoolBufferBytes);
    OpenMessageFile();
    ConvertSpoolFile(SpoolPath, &form);
    CloseMessageFile();
  } catch (const RunEnded& end) {
    FuzzFinding("the conversion ended the run with exit code " + std::to_string(end.ExitCode));
  }

  std::string image = ReadFileImage(MessagesPath);
  MessageFileWalk walk = WalkMessageFile(image, ConferenceTable.HighestNumber);
  if (!walk.Fault.empty()) FuzzFinding("MESSAGES.DAT: " + walk.Fault);
  // Every message comes from lines of the spool, each line at most 256
  // bytes of body and at most a few header blocks: the file cannot outgrow
  // its input by more than that. Decoded text may: a character of three
  // bytes may show as the eight of "[U+2603]".
  std::size_t lines = CountLines(spool);
  if (walk.Messages.size() > lines) FuzzFinding("more messages than spool lines");
  if (image.size() > 128 + lines * 1024 + (form.Qwke ? 4 : 2) * spool.size()) FuzzFinding("MESSAGES.DAT grew beyond its input");
  for (std::size_t i = 1; i < walk.Messages.size(); ++i)
    if (walk.Messages[i].Number <= walk.Messages[i - 1].Number) FuzzFinding("message numbers do not increase");
  if (ReadFileImage(SpoolPath) != spool) FuzzFinding("the spool file changed");
  return 0;
}
