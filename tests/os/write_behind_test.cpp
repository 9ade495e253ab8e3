#include <gtest/gtest.h>

#include <cerrno>

#include <string>
#include <vector>

#include "os/fault_seam.h"
#include "os/dos_file.h"
#include "os/write_behind.h"
#include "support/scratch.h"

namespace {

class WriteBehind : public ::testing::Test {
 protected:
  void TearDown() override {
    TraceOsCalls(nullptr);
    ClearOsFaults();
  }
  ScratchDir dir;

  int Create(const std::string& name) {
    DosResult created = DosCreate(dir / name);
    EXPECT_EQ(created.Error, DosOk);
    return static_cast<int>(created.Value);
  }
};

TEST_F(WriteBehind, WritesLandInTheOrderStartedWhileTheCallerFillsTheOtherBuffer) {
  int handle = Create("out");
  // Two buffers used in turn, as the message stream uses them: one is filled
  // while the other is written, and refilled only after its write finished.
  std::vector<std::string> buffers(2);
  std::string expected;
  for (int i = 0; i < 40; ++i) {
    std::string& b = buffers[i % 2];
    b.assign(100000 + i * 7, static_cast<char>('a' + i % 26));
    expected += b;
    if (i > 0) {
      DosResult r = DosWriteResult(FinishWriteBehind());
      EXPECT_EQ(r.Error, DosOk);
      EXPECT_EQ(r.Value, static_cast<std::int64_t>(buffers[(i - 1) % 2].size()));
    }
    StartWriteBehind(handle, b.data(), b.size());
  }
  EXPECT_EQ(FinishWriteBehind().Bytes, static_cast<std::int64_t>(buffers[1].size()));
  FileDone none = FinishWriteBehind();
  EXPECT_EQ(none.Bytes, 0) << "nothing under way";
  EXPECT_FALSE(none.Error);
  EXPECT_EQ(DosClose(handle), DosOk);
  EXPECT_EQ(ReadFileBytes(dir / "out"), expected);
}

TEST_F(WriteBehind, ClosingTheHandleWaitsForItsWrite) {
  int handle = Create("out");
  std::string bytes(8 << 20, 'z');
  StartWriteBehind(handle, bytes.data(), bytes.size());
  EXPECT_EQ(DosClose(handle), DosOk);
  EXPECT_EQ(ReadFileBytes(dir / "out").size(), bytes.size());
  EXPECT_EQ(FinishWriteBehind().Bytes, static_cast<std::int64_t>(bytes.size())) << "the result is still there to take";
}

// Faults are matched, and calls counted and traced, when a write is started,
// in the caller's thread; the outcome comes with FinishWriteBehind, as DosWrite
// gives it.
TEST_F(WriteBehind, FaultsAndFailuresComeBackAsDosWriteGivesThem) {
  struct Case {
    const char* what;
    int fault;        // the errno injected on the write; 0: none
    bool read_only;   // the handle cannot be written
    std::int64_t value;
    int error;
  } cases[] = {
      {"a full disk comes up short", ENOSPC, false, 0, DosOk},
      {"access denied", EACCES, false, -1, DosAccessDenied},
      {"a handle open for reading only", 0, true, -1, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearOsFaults();
    std::string name = c.read_only ? "ro" : "rw";
    DosClose(Create(name));
    DosResult opened = DosOpen(dir / name, c.read_only ? DosReadOnly : DosReadWrite);
    ASSERT_EQ(opened.Error, DosOk);
    int handle = static_cast<int>(opened.Value);
    if (c.fault) AddOsFault({OsOp::Write, false, name, 1, false, c.fault});
    std::vector<OsCallRecord> trace;
    TraceOsCalls(&trace);
    std::string bytes(5000, 'q');
    StartWriteBehind(handle, bytes.data(), bytes.size());
    ASSERT_EQ(trace.size(), 1u) << "counted when started";
    EXPECT_EQ(trace[0].Op, OsOp::Write);
    EXPECT_EQ(trace[0].Name, dir / name);
    TraceOsCalls(nullptr);
    DosResult behind = DosWriteResult(FinishWriteBehind());
    ClearOsFaults();
    if (c.fault) AddOsFault({OsOp::Write, false, name, 1, false, c.fault});
    DosResult direct = DosWrite(handle, bytes.data(), bytes.size());
    EXPECT_EQ(behind.Value, direct.Value);
    EXPECT_EQ(behind.Error, direct.Error);
    EXPECT_EQ(behind.Value, c.value);
    if (c.error >= 0) EXPECT_EQ(behind.Error, c.error);
    else EXPECT_NE(behind.Error, DosOk);
    DosClose(handle);
    EXPECT_EQ(ReadFileBytes(dir / name), "") << "a failed write puts nothing in the file";
  }
}
}  // namespace
