#pragma once
// Test fixtures for the index files: a small MESSAGES.DAT builder, NDX
// readers, and capture of the failure lines and pauses of the file layer.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "support/scratch.h"

struct PacketMessage {
  std::uint16_t Conference = 0;
  std::string ToName = "ALL";
  std::string Subject = "Subject";
  std::uint32_t Blocks = 2;  // blocks the message really occupies
  std::string BlockCountText;  // the BlockCount field; empty: Blocks in decimal
};

// A 128-byte message header with the fields the index builder reads.
std::string PacketHeaderRecord(const PacketMessage& m);
// Writes the packet header block and the messages; body blocks are sparse.
void WritePacketFile(const std::string& path, const std::vector<PacketMessage>& messages);

struct NdxEntry {
  std::uint32_t Record;   // read back through the MBF reading formula
  std::uint8_t Conference;
  bool operator==(const NdxEntry&) const = default;
};
void PrintTo(const NdxEntry& e, std::ostream* out);
// The value an MBF single of four file-order bytes stands for.
double MsbinValue(const std::uint8_t bytes[4]);
std::vector<NdxEntry> ReadNdxFile(const std::string& path);

// Captures debug_output and replaces the clock's sleep while alive.
struct FailureCapture {
  std::vector<std::string> Lines;  // each without its line end
  int Pauses = 0;
  long PausedMs = 0;
  FailureCapture();
  ~FailureCapture();
  FailureCapture(const FailureCapture&) = delete;
  FailureCapture& operator=(const FailureCapture&) = delete;
};
