#include <gtest/gtest.h>

#include <cerrno>

#include <cstdio>
#include <cstring>
#include <string>

#include "os/fault_seam.h"
#include "os/dos_file.h"
#include "io/bufio.h"
#include "io/file_ops.h"
#include "io/memory_block.h"
#include "support/in_process_run.h"
#include "support/packet_fixture.h"

namespace {

// n records of rec_size bytes; record i is filled with the byte 'A' + i % 26
// and starts with its number in one byte.
std::string Records(int n, int rec_size) {
  std::string bytes;
  for (int i = 0; i < n; ++i) {
    std::string r(rec_size, static_cast<char>('A' + i % 26));
    // Two marks tell a record apart: number 30 starts with the byte 30 and goes on with 'E', as 30
    // % 26 is 4.
    r[0] = static_cast<char>(i);
    bytes += r;
  }
  return bytes;
}

class BufioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFileOpsForTests();
    ClearOsFaults();
    held_before = MemoryBytesHeld();
  }
  void TearDown() override {
    BufClose(f);
    ClearOsFaults();
    EXPECT_EQ(MemoryBytesHeld(), held_before);
  }
  std::string Make(const std::string& name, const std::string& bytes) {
    std::string path = dir / name;
    WriteFileBytes(path, bytes);
    return path;
  }

  ScratchDir dir;
  FailureCapture capture;
  BufFile f;
  std::size_t held_before = 0;
};

TEST_F(BufioTest, WindowSizes) {
  struct Case {
    std::uint16_t asked, rec_size, capacity, bytes;
  } cases[] = {{512, 128, 508, 65024}, {512, 5, 512, 2560}, {10, 65024, 1, 65024}, {0, 4, 1, 4}};
  std::string path = Make("F.DAT", "");
  for (const Case& c : cases) {
    EXPECT_FALSE(BufOpen(f, path, c.asked, c.rec_size));
    EXPECT_EQ(f.Capacity, c.capacity);
    EXPECT_EQ(f.BufBytes, c.bytes);
    EXPECT_EQ(MemoryBytesHeld() - held_before, (c.bytes + 15u) / 16u * 16u);
    BufClose(f);
  }
}

TEST_F(BufioTest, SeekEndOverwritesAPartialRecord) {
  std::string path = Make("F.NDX", "aaaaabbbbbcc");
  BufOpen(f, path, 512, 5);
  BufSeekEnd(f);
  EXPECT_EQ(f.BufStart, 2u);
  EXPECT_FALSE(BufWrite(f, "zzzzz"));
  BufClose(f);
  EXPECT_EQ(ReadFileBytes(path), "aaaaabbbbbzzzzz");
}

TEST_F(BufioTest, WritesGoOutInWholeWindows) {
  std::string path = Make("F.DAT", "");
  BufOpen(f, path, 4, 2);
  std::string expected;
  for (int i = 0; i < 10; ++i) {
    char r[2] = {static_cast<char>('a' + i), static_cast<char>('0' + i)};
    EXPECT_FALSE(BufWrite(f, r));
    expected.append(r, 2);
  }
  // Two full windows are in the file, the third is pending.
  EXPECT_EQ(ReadFileBytes(path), expected.substr(0, 16));
  BufClose(f);
  EXPECT_EQ(ReadFileBytes(path), expected);
}

TEST_F(BufioTest, FailedOpenAndDoubleCloseDoNothing) {
  EXPECT_TRUE(BufOpen(f, dir / "MISSING.DAT", 512, 128));
  EXPECT_EQ(f.Handle, -1);
  EXPECT_EQ(f.Buffer, nullptr);
  EXPECT_EQ(MemoryBytesHeld(), held_before);
  long calls = OsCallCount();
  BufClose(f);
  char record[128] = {};
  EXPECT_TRUE(BufWrite(f, record));
  EXPECT_EQ(OsCallCount(), calls);

  BufOpen(f, Make("F.DAT", "x"), 8, 1);
  BufWrite(f, "y");
  BufClose(f);
  calls = OsCallCount();
  BufClose(f);
  EXPECT_EQ(OsCallCount(), calls);
  EXPECT_EQ(ReadFileBytes(dir / "F.DAT"), "y");
  EXPECT_TRUE(capture.Lines.empty());
}

TEST_F(BufioTest, ShortFlushReportsAFailure) {
  std::string path = Make("F.DAT", Records(4, 4));
  BufOpen(f, path, 8, 4);
  BufWrite(f, "abcd");
  AddOsFault({OsOp::Write, false, "", 1, false, ENOSPC});
  EXPECT_TRUE(BufFlush(f));
  EXPECT_TRUE(capture.Lines.empty());
  EXPECT_EQ(f.BufStart, 1u);  // the window is rebased all the same
}

// A seek that fails leaves the file position and the last known position as
// they were (another file's, even): records are then never written at a
// guessed place. The file keeps what it had, and the operation's result tells.
TEST_F(BufioTest, FailedSeeksNeverPutRecordsAtAGuessedPlace) {
  // A successful seek elsewhere leaves a position of 10 behind.
  std::string other = Make("OTHER.NDX", "aaaaabbbbb");
  BufOpen(f, other, 512, 5);
  BufSeekEnd(f);
  BufClose(f);
  ASSERT_EQ(FileLastPosition(), 10u);

  std::string path = Make("F.NDX", "");
  BufOpen(f, path, 512, 5);
  AddOsFault({OsOp::Seek, false, "F.NDX", 1, false, ESPIPE});
  EXPECT_TRUE(BufSeekEnd(f));
  EXPECT_TRUE(BufWrite(f, "zzzzz"));
  BufClose(f);
  EXPECT_EQ(ReadFileBytes(path), "") << "no record, and no hole before one";

  path = Make("G.NDX", "aaaaa");
  BufOpen(f, path, 512, 5);
  BufSeekEnd(f);
  BufWrite(f, "bbbbb");
  // The flush's placing seek fails: the record is dropped.
  AddOsFault({OsOp::Seek, false, "G.NDX", 1, false, ESPIPE});
  EXPECT_TRUE(BufFlush(f));
  BufWrite(f, "ccccc");
  BufClose(f);
  EXPECT_EQ(ReadFileBytes(path), "aaaaaccccc");
  EXPECT_EQ(capture.Lines.size(), 2u);
}

// Record numbers are 32-bit: a file of more than 65535 records is found at
// its end and appended to at its true places.
TEST_F(BufioTest, RecordsBeyond65535) {
  std::string path = dir / "BIG.DAT";
  {
    std::string tail = Records(2, 128);
    WriteFileBytes(path, "");
    std::FILE* out = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fseek(out, 128L * 70000, SEEK_SET), 0);
    std::fwrite(tail.data(), 1, tail.size(), out);
    std::fclose(out);
  }
  BufOpen(f, path, 512, 128);
  BufSeekEnd(f);
  EXPECT_EQ(f.BufStart, 70002u);
  std::string extra(128, 'Z');
  BufWrite(f, extra.data());
  BufClose(f);
  std::string bytes = ReadFileBytes(path);
  ASSERT_EQ(bytes.size(), 128u * 70003);
  EXPECT_EQ(bytes.substr(128u * 70002), extra);
  EXPECT_EQ(bytes.substr(128u * 70000, 2), std::string("\0A", 2));
}

// Buffers are memory blocks: a refused one ends the run with 99.
TEST_F(BufioTest, ARefusedBufferEndsTheRun) {
  std::string path = Make("F.DAT", Records(3, 128));
  // Leaves 4096 bytes to allocate, far fewer than the 65024 the window needs.
  SetMemoryLimitForTests(MemoryBytesHeld() + 4096);
  PlainCapture plain;
  int code = ExitCodeOf([&] { BufOpen(f, path, 512, 128); });
  // Zero lifts the limit again, so that later tests can allocate.
  SetMemoryLimitForTests(0);
  EXPECT_EQ(code, 99);
  EXPECT_NE(plain.Stderr().find("Can't allocate 65024 bytes."), std::string::npos) << plain.Stderr();
  // The run ended inside BufOpen with the file already open but no buffer behind it. The handle is
  // closed directly and f made new, so that TearDown finds nothing left to close.
  FileClose(f.Handle);
  f = BufFile{};
}

}  // namespace
