#include "os/file_start.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

#include <string>

#include "support/scratch.h"

// The start of an ordinary file, short or long; a pipe is not read (it
// would block), a missing file is an error.
TEST(FileStart, ReadsTheStartOfOrdinaryFilesOnly) {
  ScratchDir dir;
  WriteFileBytes(dir / "long", std::string(1000, 'x') + "end");
  WriteFileBytes(dir / "short", "PK");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  std::string bytes;
  EXPECT_FALSE(ReadFileStart(dir / "long", 262, bytes));
  EXPECT_EQ(bytes, std::string(262, 'x'));
  EXPECT_FALSE(ReadFileStart(dir / "short", 262, bytes));
  EXPECT_EQ(bytes, "PK");
  EXPECT_EQ(ReadFileStart(dir / "pipe", 262, bytes).Errno, NotOrdinaryErrno);
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(ReadFileStart(dir / "missing", 262, bytes).Errno, ENOENT);
}
