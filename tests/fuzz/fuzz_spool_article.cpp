// One article of arbitrary bytes in qwkfetch's spool form, between two plain
// ones, through zt: whatever it holds, the spool gives exactly three
// messages, the first and the last whole, so that no article can end
// another early or forge one of its own.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/run_end.h"
#include "fetch/spool_article.h"
#include "fuzz_support.h"
#include "io/memory_block.h"
#include "news/article_fields.h"
#include "news/message_writer.h"
#include "news/spool_scan.h"
#include "packet/message_file.h"
#include "packet/qwk_header.h"
#include "setup/conference_table.h"
#include "setup/config.h"
#include "setup/run_values.h"
#include "support/message_file_walk.h"

namespace {
std::string SpoolPath;

bool Prepare() {
  SpoolPath = PrepareConversion("comp.a\r\n", "fetch-20270101-100000-000001");
  return true;
}

std::string Plain(const std::string& subject) {
  return "From: poster@example.org (Poster)\nDate: Fri, 1 Jan 2027 09:00:00 GMT\nSubject: " + subject +
         "\n\nbody of " + subject + "\n";
}

void ExpectPlain(const WalkedMessage& m, const std::string& subject) {
  if (TrimmedField(m, SubjectOffset, SubjectWidth) != subject) FuzzFinding("the subject of " + subject + " changed");
  if (TrimmedField(m, FromNameOffset, FromNameWidth) != "Poster") FuzzFinding("the sender of " + subject + " changed");
  if (m.Lines.size() < 3 || m.Lines[m.Lines.size() - 2] != "body of " + subject || !m.Lines.back().empty())
    FuzzFinding("the body of " + subject + " changed");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = Prepare();
  (void)ready;
  std::string spool;
  AppendSpoolArticle(spool, 1798797600, Plain("before"));
  AppendSpoolArticle(spool, 1798797601, std::string_view(reinterpret_cast<const char*>(data), size));
  AppendSpoolArticle(spool, 1798797602, Plain("after"));
  StartQuietRun();
  StartMessageWriter();
  ClearArticleFields();
  ResetConferences();
  ReadConferenceList();
  WriteFuzzFile(SpoolPath, spool);
  RemoveFuzzFile(MessagesPath);
  try {
    ScopedBlock spool_buffer(SpoolBuffer, SpoolBufferBytes);
    OpenMessageFile();
    ConvertSpoolFile(SpoolPath);
    CloseMessageFile();
  } catch (const RunEnded& end) {
    FuzzFinding("the conversion ended the run with exit code " + std::to_string(end.ExitCode));
  }
  MessageFileWalk walk = WalkMessageFile(ReadFileImage(MessagesPath), ConferenceTable.HighestNumber);
  if (!walk.Fault.empty()) FuzzFinding("MESSAGES.DAT: " + walk.Fault);
  if (walk.Messages.size() != 3) FuzzFinding(std::to_string(walk.Messages.size()) + " messages of 3 articles");
  ExpectPlain(walk.Messages[0], "before");
  ExpectPlain(walk.Messages[2], "after");
  return 0;
}
