/*
 * Checks that memory blocks come zero-filled, are counted in steps of 16 bytes, and end the run
 * with code 99 when a limit refuses them. The limit and the held total are global, so tests
 * measure against the current total and lift the limit with 0 afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "io/memory_block.h"
#include "support/in_process_run.h"

namespace {

TEST(MemoryBlocks, ZeroFilledAndCountedInParagraphs) {
  SetMemoryLimitForTests(0);
  struct Case {
    std::uint32_t Size;
    // Sizes round up to 16: 21129 needs 1321 paragraphs, or 21136 bytes.
    std::size_t Held;
  } cases[] = {{65408, 65408}, {21129, 21136}, {1, 16}, {16, 16}, {17, 32}, {65520, 65520}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Size);
    std::size_t before = MemoryBytesHeld();
    // Fills and frees a block first, so that memory handed out again would show old 0xAA bytes if
    // it weren't cleared.
    MemoryBlock dirty = nullptr;
    AllocateBlock(dirty, c.Size);
    std::memset(dirty, 0xAA, c.Size);
    FreeBlock(dirty);
    MemoryBlock block = nullptr;
    AllocateBlock(block, c.Size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(MemoryBytesHeld() - before, c.Held);
    std::size_t nonzero = 0;
    for (std::uint32_t i = 0; i < c.Size; ++i) nonzero += block[i] != 0;
    EXPECT_EQ(nonzero, 0u);
    FreeBlock(block);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(MemoryBytesHeld(), before);
    FreeBlock(block);
    EXPECT_EQ(block, nullptr) << "a second release does nothing";
    EXPECT_EQ(MemoryBytesHeld(), before);
  }
}

TEST(MemoryBlocks, RefusalWritesTwoLinesAndEndsWith99) {
  ResetRunState();
  struct Case {
    std::uint32_t Size;
    std::size_t Free;  // bytes the limit leaves
    // The free space rounded down to 16: 40 gives "32" and 8 gives "0".
    std::string Largest;
  } cases[] = {{65408, 32768, "32768"}, {21129, 21120, "21120"}, {100, 8, "0"}, {64, 40, "32"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Size);
    // The limit covers bytes already held, so they are added to the room wanted.
    SetMemoryLimitForTests(MemoryBytesHeld() + c.Free);
    PlainCapture capture;
    MemoryBlock block = nullptr;
    int code = ExitCodeOf([&] { AllocateBlock(block, c.Size); });
    SetMemoryLimitForTests(0);
    EXPECT_EQ(code, 99);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(capture.Stderr(), "\r\ndos_getmem: Can't allocate " + std::to_string(c.Size) +
                                    " bytes.\r\nLargest available block is " + c.Largest + " bytes.");
  }
}

TEST(MemoryBlocks, LimitLeavesRoomForRequestsThatFit) {
  // Two blocks of 16384 use the limit exactly, which must still be allowed.
  SetMemoryLimitForTests(MemoryBytesHeld() + 32768);
  MemoryBlock a = nullptr, b = nullptr;
  AllocateBlock(a, 16384);
  AllocateBlock(b, 16384);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
  FreeBlock(a);
  FreeBlock(b);
  SetMemoryLimitForTests(0);
}

}  // namespace
