/*
 * Hands out heap blocks and keeps a running total of the bytes held. The rounded size of each
 * block is remembered by address, so that freeing takes off exactly what allocating added. A
 * request that cannot be met ends the run, so callers need no null test.
 */
#include "io/memory_block.h"

#include <cstdlib>
#include <new>
#include <string>
#include <unordered_map>

#include "base/run_end.h"
#include "io/debug_output.h"

namespace {
std::size_t Limit = 0;
std::size_t Held = 0;
// Size of each live block, by address, so that the accounting stays exact.
std::unordered_map<MemoryBlock, std::size_t>& Sizes() {
  // Built on first use, so it is ready even for an allocation made while other globals are being
  // initialised.
  static std::unordered_map<MemoryBlock, std::size_t> sizes;
  return sizes;
}

// Rounds up to a multiple of 16: 100 gives 112, and 65520 stays.
std::size_t ParagraphBytes(std::uint32_t size) { return ((size + 15u) / 16u) * 16u; }

[[noreturn]] void Refuse(std::uint32_t size, std::size_t largest) {
  std::string text = "\r\ndos_getmem: Can't allocate " + std::to_string(size) + " bytes.\r\n" +
                     "Largest available block is " + std::to_string(largest) + " bytes.";
  WriteConsoleFailureText(text);
  EndRunWithMessage(99, text);
}
}  // namespace

void AllocateBlock(MemoryBlock& block, std::uint32_t size) {
  std::size_t bytes = ParagraphBytes(size);
  // The room left is rounded down because requests are rounded up: with a limit of 1000 and 900
  // held, 96 is reported. Testing Limit > Held keeps the unsigned difference from wrapping.
  if (Limit != 0 && Held + bytes > Limit) Refuse(size, Limit > Held ? ((Limit - Held) / 16) * 16 : 0);
  void* p = std::calloc(bytes, 1);
  if (!p) Refuse(size, 0);
  block = static_cast<MemoryBlock>(p);
  Sizes()[block] = bytes;
  Held += bytes;
}

void AllocatePageAlignedBlock(MemoryBlock& block, std::size_t size) {
  // aligned_alloc is given a multiple of the alignment: 5000 becomes 8192, and a size of 0 takes
  // one page.
  std::size_t bytes = (size + BlockPageBytes - 1) / BlockPageBytes * BlockPageBytes;
  if (bytes == 0) bytes = BlockPageBytes;
  auto shown = static_cast<std::uint32_t>(size < UINT32_MAX ? size : UINT32_MAX);
  if (Limit != 0 && Held + bytes > Limit) Refuse(shown, Limit > Held ? ((Limit - Held) / 16) * 16 : 0);
  void* p = std::aligned_alloc(BlockPageBytes, bytes);
  if (!p) Refuse(shown, 0);
  block = static_cast<MemoryBlock>(p);
  Sizes()[block] = bytes;
  Held += bytes;
}

void FreeBlock(MemoryBlock& block) {
  if (!block) return;
  auto it = Sizes().find(block);
  if (it != Sizes().end()) {
    Held -= it->second;
    Sizes().erase(it);
  }
  std::free(block);
  block = nullptr;
}

void SetMemoryLimitForTests(std::size_t limit) { Limit = limit; }
std::size_t MemoryBytesHeld() { return Held; }
