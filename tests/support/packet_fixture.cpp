#include "support/packet_fixture.h"

#include <cmath>
#include <fstream>

#include "os/clock.h"
#include "io/debug_output.h"

namespace {
void Place(std::string& record, std::size_t offset, std::size_t width, const std::string& text) {
  // Replaces as many characters as it inserts, so the record stays 128 bytes long and shorter text
  // keeps its blanks.
  record.replace(offset, std::min(width, text.size()), text.substr(0, width));
}
}  // namespace

std::string PacketHeaderRecord(const PacketMessage& m) {
  std::string record(128, ' ');
  record[0] = '-';
  Place(record, 1, 7, "1");
  Place(record, 8, 8, "05-01-93");
  Place(record, 16, 5, "12:00");
  Place(record, 21, 25, m.ToName);
  Place(record, 46, 25, "Writer");
  Place(record, 71, 25, m.Subject);
  Place(record, 116, 6, m.BlockCountText.empty() ? std::to_string(m.Blocks) : m.BlockCountText);
  record[122] = static_cast<char>(0xE1);
  record[123] = static_cast<char>(m.Conference & 0xFF);
  record[124] = static_cast<char>(m.Conference >> 8);
  record[125] = 1;
  record[126] = 0;
  record[127] = 0;
  return record;
}

void WritePacketFile(const std::string& path, const std::vector<PacketMessage>& messages) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string first = "Produced by a test";
  first.resize(64, ' ');
  std::string second(60, ' ');
  out << first << "\r\n" << second << "\r\n";
  std::uint64_t offset = 128;
  for (const PacketMessage& m : messages) {
    out.seekp(static_cast<std::streamoff>(offset));
    out << PacketHeaderRecord(m);
    // Blocks alone sets the spacing; BlockCountText changes only the header field, which lets the
    // two disagree.
    offset += 128ull * m.Blocks;
  }
  // The last body block is written so that the file reaches its full length.
  if (!messages.empty() && messages.back().Blocks > 1) {
    // With one message of 2 blocks, offset is now 384, so the fill goes to 256 and the file ends
    // at 384.
    out.seekp(static_cast<std::streamoff>(offset - 128));
    out << std::string(128, ' ');
  }
}

double MsbinValue(const std::uint8_t b[4]) {
  if (b[3] == 0) return 0;
  double mantissa = (1u << 23) + (b[0] | (b[1] << 8) | ((b[2] & 0x7F) << 16));
  // The mantissa is 23 stored bits plus the implied top one, so exponent byte 129 with all other
  // bits zero gives 2^23 * 2^-23 = 1.
  double value = std::ldexp(mantissa, b[3] - 152);
  return (b[2] & 0x80) ? -value : value;
}

void PrintTo(const NdxEntry& e, std::ostream* out) {
  *out << "{record " << e.Record << ", conference byte " << int{e.Conference} << "}";
}

std::vector<NdxEntry> ReadNdxFile(const std::string& path) {
  std::string bytes = ReadFileBytes(path);
  std::vector<NdxEntry> entries;
  for (std::size_t i = 0; i + 5 <= bytes.size(); i += 5) {
    auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data() + i);
    entries.push_back({static_cast<std::uint32_t>(MsbinValue(p)), p[4]});
  }
  return entries;
}

namespace {
FailureCapture* ActiveCapture = nullptr;
TextStream* SavedStream = nullptr;

void CaptureText(std::string_view text) {
  std::string line(text);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  ActiveCapture->Lines.push_back(line);
}
TextStream CaptureStream{CaptureText};

void CountPause(int ms) {
  ++ActiveCapture->Pauses;
  ActiveCapture->PausedMs += ms;
}
}  // namespace

FailureCapture::FailureCapture() {
  // Set before the hooks go in, because both dereference it; the destructor clears it last for the
  // same reason.
  ActiveCapture = this;
  SavedStream = debug_output;
  debug_output = &CaptureStream;
  Clock.SleepMs = CountPause;
}

FailureCapture::~FailureCapture() {
  debug_output = SavedStream;
  UseSystemClock();
  ActiveCapture = nullptr;
}
