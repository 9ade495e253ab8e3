#include "sync/packet_record.h"

#include <sstream>

#include "base/paths.h"
#include "os/whole_file.h"

namespace {

constexpr const char* FirstLine = "qwksync packet record 2";

const char* StageWord(PacketStage stage) {
  switch (stage) {
    case PacketStage::Packing: return "packing";
    case PacketStage::Placing: return "placing";
    case PacketStage::Delivered: return "delivered";
    case PacketStage::None: break;
  }
  return "";
}

}  // namespace

std::string PacketRecordPath(const std::string& spool_dir) {
  std::string path = spool_dir.empty() ? "./" : spool_dir;
  if (path.back() != '/') path += '/';
  return path + ".qwksync";
}

std::string PacketRecordText(const PacketRecord& r) {
  std::string text = std::string(FirstLine) + "\n";
  if (r.Stage != PacketStage::None) {
    text += StageWord(r.Stage);
    if (r.Stage != PacketStage::Packing) text += " " + EncodedName(r.Target);
    text += "\n";
    for (const SpoolFile& f : r.Files) text += "file " + std::to_string(f.Size) + " " + EncodedName(f.Name) + "\n";
  }
  return text + "end\n";
}

bool ParsePacketRecord(const std::string& text, PacketRecord& r) {
  r = PacketRecord{};
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != FirstLine) return false;
  bool ended = false;
  while (std::getline(lines, line)) {
    if (ended) return false;
    std::istringstream in(line);
    std::string key, value;
    in >> key;
    if (key == "end") {
      ended = true;
    } else if (key == "packing" && r.Stage == PacketStage::None) {
      r.Stage = PacketStage::Packing;
    } else if ((key == "placing" || key == "delivered") && r.Stage == PacketStage::None) {
      r.Stage = key == "placing" ? PacketStage::Placing : PacketStage::Delivered;
      if (!(in >> value) || !DecodedName(value, r.Target)) return false;
    } else if (key == "file" && r.Stage != PacketStage::None) {
      SpoolFile f;
      if (!(in >> f.Size >> value) || f.Size < 0 || !DecodedName(value, f.Name)) return false;
      r.Files.push_back(f);
    } else {
      return false;
    }
    std::string rest;
    if (in >> rest) return false;
  }
  return ended;
}

PacketRecord CarriedOver(FirstPacketRecord old, const FileStamp& at_old_packet, const std::string& old_name) {
  SettlePending(old, at_old_packet);
  PacketRecord r;
  // Taken or not, the packet was made: its articles are the reader's now.
  if (old.Made && !old.Files.empty()) {
    r.Stage = PacketStage::Delivered;
    r.Target = old_name;
    r.Files = old.Files;
  }
  return r;
}

PacketRecord ReadPacketRecord(const std::string& spool_dir, const std::string& old_packet, std::string& error) {
  PacketRecord record;
  std::string path = PacketRecordPath(spool_dir), text;
  error.clear();
  if (!WhatIsAt(path, Links::Follow).Stamp.Exists) return record;
  if (std::string e = OsErrorReason(ReadWholeFile(path, text, {Links::Refuse}).Error); !e.empty()) {
    error = "cannot read " + path + ": " + e;
  } else if (FirstPacketRecord old; ParseFirstPacketRecord(text, old)) {
    std::string name = old_packet.substr(old_packet.rfind('/') + 1);
    record = CarriedOver(old, WhatIsAt(old_packet, Links::Follow).Stamp, name);
  } else if (!ParsePacketRecord(text, record)) {
    error = path + " is not a record of this round";
  }
  return record;
}

std::string WritePacketRecord(const std::string& spool_dir, const PacketRecord& record) {
  OsError error = WriteWholeFile(PacketRecordPath(spool_dir), PacketRecordText(record));
  if (!error) error = SyncDirectory(spool_dir);
  return OsErrorText(error);
}
