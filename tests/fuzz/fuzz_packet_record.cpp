// The readers of the round's record (.qwksync in the spool), of this release
// and of the first, on arbitrary bytes: each reads a record or refuses the
// text, never crashes, and what it reads is written back as text that reads
// to the same record. A record that read wrongly could remove spool files
// no packet holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "sync/packet_record.h"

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
  return 0;
}
