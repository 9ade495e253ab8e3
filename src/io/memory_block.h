#pragma once
// Large working buffers. A block belongs to the variable that holds it, from
// AllocateBlock to FreeBlock. A refused request writes the two-line diagnostic
// and ends the run with exit code 99.
#include <cstddef>
#include <cstdint>

using MemoryBlock = std::uint8_t*;

// size: 1 to 65520 bytes; the first size bytes of the block are zero.
void AllocateBlock(MemoryBlock& block, std::uint32_t size);
// A working buffer of any size that starts on a page boundary: the kernel
// copies a large write from such a buffer at twice the speed. Its bytes are
// not cleared.
constexpr std::size_t BlockPageBytes = 4096;
void AllocatePageAlignedBlock(MemoryBlock& block, std::size_t size);
// Releases the block and empties the variable; an empty variable is accepted.
void FreeBlock(MemoryBlock& block);

// A block held by a variable for one scope: allocated when the holder is
// made, released when it goes, also when a stop (EndRun) unwinds through the
// scope, so that no stopped run leaves its buffers behind.
struct ScopedBlock {
  MemoryBlock& Block;
  ScopedBlock(MemoryBlock& block, std::uint32_t size) : Block(block) { AllocateBlock(Block, size); }
  ~ScopedBlock() { FreeBlock(Block); }
  ScopedBlock(const ScopedBlock&) = delete;
  ScopedBlock& operator=(const ScopedBlock&) = delete;
};

// Tests: refuse every request that would take the bytes held above limit
// (0 = no limit). The refusal then reports the largest request that fits.
void SetMemoryLimitForTests(std::size_t limit);
std::size_t MemoryBytesHeld();
