// BuildIndexes on an arbitrary MESSAGES.DAT: it ends (or stops the run with
// one of its failure lines and exit code 1), and every record of every index
// file names a block inside the file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/run_end.h"
#include "fuzz_support.h"
#include "io/file_ops.h"
#include "packet/index_builder.h"
#include "support/message_file_walk.h"

namespace {
std::string WorkDir;
std::string PacketPath;

bool Prepare() {
  WorkDir = FuzzDir() + "work/";
  std::filesystem::create_directories(WorkDir);
  PacketPath = WorkDir + "MESSAGES.DAT";
  return true;
}

void RemoveIndexes() {
  for (const auto& entry : std::filesystem::directory_iterator(WorkDir))
    if (entry.path().extension() == ".NDX") std::filesystem::remove(entry.path());
}

// The record number of an MBF single; 0 for what no record number gives.
std::uint64_t MbfValue(const unsigned char* b) {
  if (b[3] == 0) return 0;
  if (b[2] & 0x80) return 0;  // negative
  std::uint64_t mantissa = (1u << 23) | static_cast<std::uint64_t>(b[2] & 0x7F) << 16 | b[1] << 8 | b[0];
  int shift = b[3] - 152;
  if (shift < -24 || shift > 16) return 0;
  std::uint64_t value = shift >= 0 ? mantissa << shift : mantissa >> -shift;
  if (shift < 0 && (mantissa & ((1ull << -shift) - 1))) return 0;  // not a whole number
  return value;
}

// An input whose first byte has its high bit set stands after the packet
// header block and one filler message in conference 1 that leave
// (first byte & 127) blocks of the first buffer load: the rest of the input
// then crosses the refill of the packet reader (508 blocks).
std::string PacketFrom(std::string_view input) {
  if (input.empty() || !(static_cast<unsigned char>(input[0]) & 0x80)) return std::string(input);
  const std::size_t window_blocks = 508;
  std::size_t left = static_cast<unsigned char>(input[0]) & 0x7F;
  std::size_t filler_blocks = window_blocks - 1 - left;  // after the packet header block
  std::string packet(128 * (1 + filler_blocks), ' ');
  std::string count = std::to_string(filler_blocks);
  packet.replace(128 + 116 + 6 - count.size(), count.size(), count);
  packet[128 + 123] = 1;
  packet[128 + 124] = 0;
  packet.append(input.substr(1));
  return packet;
}

void CheckIndex(const std::filesystem::path& path, std::size_t packet_size, bool completed) {
  std::string name = path.filename().string();
  std::string bytes = ReadFileImage(path.string());
  // A walk that stopped early leaves the indexes it opened as they are.
  if (bytes.empty() && completed) FuzzFinding(name + " left empty");
  if (bytes.size() % 5 != 0) FuzzFinding(name + " is not made of 5-byte records");
  bool personal = name == "PERSONAL.NDX";
  long conference = personal ? -1 : std::stol(name);
  for (std::size_t at = 0; at < bytes.size(); at += 5) {
    const unsigned char* r = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    std::uint64_t record = MbfValue(r);
    if (record < 2 || (record - 1) * 128 >= packet_size)
      FuzzFinding(name + " names record " + std::to_string(record) + " outside a file of " +
                  std::to_string(packet_size) + " bytes");
    if (!personal && r[4] != (conference <= 255 ? conference : 0)) FuzzFinding(name + " has a wrong conference byte");
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = Prepare();
  (void)ready;
  StartQuietRun();
  // A run that stopped keeps its buffers until the next one starts.
  ResetIndexBuilderForTests();
  ResetFileOpsForTests();
  RemoveIndexes();
  const std::string packet = PacketFrom({reinterpret_cast<const char*>(data), size});
  WriteFuzzFile(PacketPath, packet);
  bool completed = true;
  try {
    BuildIndexes(PacketPath, "John Smith");
  } catch (const RunEnded& end) {
    const std::string& out = QuietOutput();
    bool known = out.find(PacketPath + " packet header Read error!") != std::string::npos ||
                 out.find("Unexpected end of " + PacketPath) != std::string::npos;
    if (end.ExitCode != 1 || !known)
      FuzzFinding("BuildIndexes stopped with exit code " + std::to_string(end.ExitCode));
    completed = false;
  }
  for (const auto& entry : std::filesystem::directory_iterator(WorkDir))
    if (entry.path().extension() == ".NDX") CheckIndex(entry.path(), packet.size(), completed);
  return 0;
}
