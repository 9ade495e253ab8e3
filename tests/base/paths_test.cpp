/*
 * Checks how DirectoryOf, WithoutExtension and NameHasDot take a path apart, with a table of short
 * paths and one long path.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/paths.h"

namespace {

TEST(Paths, DirectoryOfAndWithoutExtension) {
  // Only a dot in the last component counts: "/opt/zt-1.0/homebbs" has none, "a/b.tar.gz" loses
  // just ".gz", and ".hidden" leaves an empty string. A colon does not separate, so
  // "C:MESSAGES.DAT" has the directory "./".
  struct Case {
    std::string Path, Directory, WithoutExtension;
    bool HasDot;
  } cases[] = {
      {"/opt/zt/zt", "/opt/zt/", "/opt/zt/zt", false},
      {"/zt", "/", "/zt", false},
      {"zt", "./", "zt", false},
      {"conf/homebbs.CFG", "conf/", "conf/homebbs", true},
      {"/opt/zt-1.0/homebbs", "/opt/zt-1.0/", "/opt/zt-1.0/homebbs", false},
      {"/opt/zt-1.0/homebbs.cfg", "/opt/zt-1.0/", "/opt/zt-1.0/homebbs", true},
      {"a/b.tar.gz", "a/", "a/b.tar", true},
      {"c:/x:y", "c:/", "c:/x:y", false},
      {"dir/", "dir/", "dir/", false},
      {"/home/u/.zt/cfg", "/home/u/.zt/", "/home/u/.zt/cfg", false},
      {".hidden", "./", "", true},
      {"/var/qwk/MESSAGES.DAT", "/var/qwk/", "/var/qwk/MESSAGES", true},
      {"work/MESSAGES.DAT", "work/", "work/MESSAGES", true},
      {"C:MESSAGES.DAT", "./", "C:MESSAGES", true},
  };
  for (const Case& c : cases) {
    // A failed EXPECT_EQ does not end the loop, so the trace tells which path it belongs to.
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(DirectoryOf(c.Path), c.Directory);
    EXPECT_EQ(WithoutExtension(c.Path), c.WithoutExtension);
    EXPECT_EQ(NameHasDot(c.Path), c.HasDot);
  }
  // This path has 156 characters, 122 of them in the directory part.
  std::string long_path = "/" + std::string(120, 'd') + "/" + std::string(30, 'f') + ".ext";
  EXPECT_EQ(DirectoryOf(long_path), "/" + std::string(120, 'd') + "/") << "no cut to a DOS length";
  EXPECT_EQ(WithoutExtension(long_path), "/" + std::string(120, 'd') + "/" + std::string(30, 'f'));
}

}  // namespace
