// The reader of the round's record (.qwksync in the spool) on arbitrary
// bytes: it reads a record or refuses the text, never crashes, and what it
// reads is written back as text that reads to the same record. A record
// that read wrongly could retire spool files no packet holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "sync/packet_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  PacketRecord record;
  if (!ParsePacketRecord(text, record)) return 0;
  if (record.Files.size() && !record.Made) FuzzFinding("files of no packet");
  for (const SpoolFile& f : record.Files)
    if (f.Name.empty() || f.Size < 0 || f.Name.find('/') != std::string::npos || f.Name == "..")
      FuzzFinding("a file that is no spool file's name, or a negative size");
  std::string written = PacketRecordText(record);
  PacketRecord again;
  if (!ParsePacketRecord(written, again)) FuzzFinding("the written record does not read");
  if (!(again == record)) FuzzFinding("the written record reads to another");
  return 0;
}
