#include "sync/first_packet_record.h"

#include <charconv>
#include <sstream>


std::string EncodedName(const std::string& name) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : name) {
    if (c <= 32 || c == '%' || c == 127) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool DecodedName(std::string_view text, std::string& name) {
  name.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      name += text[i];
      continue;
    }
    unsigned value = 0;
    if (i + 2 >= text.size() || std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16).ptr !=
                                        text.data() + i + 3)
      return false;
    name += static_cast<char>(value);
    i += 2;
  }
  // A spool file's own name, never a path out of the spool.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

namespace {

constexpr const char* FirstLine = "qwksync packet record 1";

std::string IdentityText(const FileStamp& id) {
  if (!id.Exists) return "none";
  return std::to_string(id.Device) + " " + std::to_string(id.Inode) + " " + std::to_string(id.Size) + " " +
         std::to_string(id.ModifiedNs);
}

bool ParseIdentity(std::istringstream& in, FileStamp& id) {
  std::string first;
  if (!(in >> first)) return false;
  id = FileStamp{};
  if (first == "none") return true;
  id.Exists = true;
  std::istringstream number(first);
  return static_cast<bool>(number >> id.Device) && static_cast<bool>(in >> id.Inode >> id.Size >> id.ModifiedNs);
}

}  // namespace

std::string FirstPacketRecordText(const FirstPacketRecord& r) {
  std::string text = std::string(FirstLine) + "\n";
  if (r.Made) {
    text += "packet " + IdentityText(r.Packet) + "\n";
    text += std::string("taken ") + (r.Taken ? "yes" : "no") + "\n";
    for (const SpoolFile& f : r.Files) text += "file " + std::to_string(f.Size) + " " + EncodedName(f.Name) + "\n";
  }
  if (r.Pending) {
    text += "pending " + IdentityText(r.Before) + "\n";
    for (const SpoolFile& f : r.PendingFiles)
      text += "pending-file " + std::to_string(f.Size) + " " + EncodedName(f.Name) + "\n";
  }
  return text + "end\n";
}

bool ParseFirstPacketRecord(const std::string& text, FirstPacketRecord& r) {
  r = FirstPacketRecord{};
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != FirstLine) return false;
  bool ended = false;
  while (std::getline(lines, line)) {
    if (ended) return false;
    std::istringstream in(line);
    std::string key;
    in >> key;
    if (key == "end") {
      ended = true;
    } else if (key == "packet" && !r.Made) {
      r.Made = true;
      if (!ParseIdentity(in, r.Packet)) return false;
    } else if (key == "taken" && r.Made) {
      std::string value;
      in >> value;
      if (value != "yes" && value != "no") return false;
      r.Taken = value == "yes";
    } else if ((key == "file" && r.Made && !r.Pending) || (key == "pending-file" && r.Pending)) {
      SpoolFile f;
      std::string name;
      if (!(in >> f.Size >> name) || f.Size < 0 || !DecodedName(name, f.Name)) return false;
      (key == "file" ? r.Files : r.PendingFiles).push_back(f);
    } else if (key == "pending" && !r.Pending) {
      r.Pending = true;
      if (!ParseIdentity(in, r.Before)) return false;
    } else {
      return false;
    }
    std::string rest;
    if (key != "end" && (in >> rest)) return false;
  }
  return ended;
}

void SettlePending(FirstPacketRecord& r, const FileStamp& at_path) {
  if (!r.Pending) return;
  if (at_path.Exists && !(at_path == r.Before)) {
    r.Made = true;
    r.Packet = at_path;
    r.Taken = false;
    r.Files = r.PendingFiles;
  }
  r.Pending = false;
  r.Before = FileStamp{};
  r.PendingFiles.clear();
}
