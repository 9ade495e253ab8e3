// The round's readers of outside bytes. Its record (.qwksync in the spool),
// of this release and of the first: each reads a record or refuses the
// text, never crashes, and what it reads is written back as text that reads
// to the same record (a record that read wrongly could remove spool files no
// packet holds). The reply directories' settings: each a directory ending
// with "/", no line end in it. A file's first bytes: a mailbox is never
// taken for an archive.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "base/archive_signature.h"
#include "sync/packet_record.h"
#include "sync/reply_places.h"

namespace {

void CheckFiles(const std::vector<SpoolFile>& files) {
  for (const SpoolFile& f : files)
    if (f.Name.empty() || f.Size < 0 || f.Name.find('/') != std::string::npos || f.Name == "..")
      FuzzFinding("a file that is no spool file's name, or a negative size");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  PacketRecord record;
  if (ParsePacketRecord(text, record)) {
    if (!record.Files.empty() && record.Stage == PacketStage::None) FuzzFinding("files of no packet");
    if (record.Target.find('/') != std::string::npos) FuzzFinding("a packet name that is a path");
    CheckFiles(record.Files);
    PacketRecord again;
    if (!ParsePacketRecord(PacketRecordText(record), again) || !(again == record))
      FuzzFinding("the written record does not read back the same");
  }
  FirstPacketRecord old;
  if (ParseFirstPacketRecord(text, old)) {
    if (old.Files.size() && !old.Made) FuzzFinding("files of no packet");
    CheckFiles(old.Files);
    CheckFiles(old.PendingFiles);
    FirstPacketRecord again;
    if (!ParseFirstPacketRecord(FirstPacketRecordText(old), again) || !(again == old))
      FuzzFinding("the written first record does not read back the same");
  }
  for (const std::string& dir : ParseReplyDirs(text, "/etc/zt/"))
    if (dir.back() != '/' || dir.find_first_of("\r\n") != std::string::npos)
      FuzzFinding("a reply directory that is no directory of a line");
  ArchiveKind(text);
  if (ArchiveKind("From " + text)) FuzzFinding("a mailbox taken for an archive");
  return 0;
}
