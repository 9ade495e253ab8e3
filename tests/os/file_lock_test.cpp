// The lock file as an object: held while it lives, let go on every way out
// of its scope, and never two at once in one object.
#include <gtest/gtest.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "os/file_lock.h"
#include "support/lock_probe.h"
#include "support/scratch.h"

namespace {

}  // namespace

TEST(FileLock, LetsGoOnEveryWayOutOfItsScope) {
  ScratchDir dir;
  std::string path = dir / ".lock";
  {
    FileLock lock;
    ASSERT_FALSE(LockFile(path, -1, lock));
    EXPECT_FALSE(FlockFree(path));
    FileLock again;
    OsError held = LockFile(path, -1, again);
    EXPECT_EQ(held.Errno, EWOULDBLOCK);
    EXPECT_EQ(OsErrorReason(held), "held by another process");
  }
  EXPECT_TRUE(FlockFree(path)) << "after a return";
  try {
    FileLock lock;
    ASSERT_FALSE(LockFile(path, -1, lock));
    throw std::runtime_error("the run ends");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(FlockFree(path)) << "after a throw";
  FileLock moved;
  {
    FileLock lock;
    ASSERT_FALSE(LockFile(path, -1, lock));
    moved = std::move(lock);
  }
  EXPECT_FALSE(FlockFree(path)) << "held by the object it moved to";
  UnlockFile(moved);
  EXPECT_TRUE(FlockFree(path));
}

TEST(FileLock, TakingAnotherLetsTheFirstGo) {
  ScratchDir dir;
  FileLock lock;
  ASSERT_FALSE(LockFile(dir / "a.lock", -1, lock));
  ASSERT_FALSE(LockFile(dir / "b.lock", -1, lock));
  EXPECT_TRUE(FlockFree(dir / "a.lock"));
  EXPECT_FALSE(FlockFree(dir / "b.lock"));
}

TEST(FileLock, AnInheritedLockStaysOpenWithItsHolder) {
  ScratchDir dir;
  std::string path = dir / ".lock";
  int held = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  {
    FileLock lock;
    ASSERT_FALSE(LockFile(path, held, lock));
  }
  EXPECT_NE(::fcntl(held, F_GETFD), -1) << "the holder's descriptor was closed";
  EXPECT_FALSE(FlockFree(path));
  ::close(held);
}
