#include "base/archive_signature.h"

#include <gtest/gtest.h>

#include <string>

// Each archive a user may save among the spool files is told by its first
// bytes; a spool file (a mailbox) or any text is not, nor a start cut short.
TEST(ArchiveSignature, TellsArchivesFromMailboxes) {
  std::string tar(300, '\0');
  tar.replace(257, 5, "ustar");
  std::string mailbox_like_tar = "From " + tar.substr(5);
  struct Case {
    std::string Head;
    const char* Kind;
  } cases[] = {
      {std::string("PK\x03\x04\x14\0", 6), "zip"},
      {std::string("PK\x05\x06\0\0", 6), "zip"},
      {"7z\xBC\xAF\x27\x1C\0\x04", "7z"},
      {"\x1F\x8B\x08", "gzip"},
      {"BZh91AY", "bzip2"},
      {std::string("\xFD" "7zXZ\0\0", 7), "xz"},
      {"\x28\xB5\x2F\xFD\x04", "zstd"},
      {"Rar!\x1A\x07\x01", "rar"},
      {"\x21\x9A-lh5-\x10", "lha"},
      {"\x21\x9A-lz4-\x10", "lha"},
      {"\x60\xEA\x2A", "arj"},
      {"ZOO 2.10 Archive.", "zoo"},
      {"MSCF\0", "cab"},
      {"\x1F\x9D\x90", "compress"},
      {tar, "tar"},
      {"From news@zt.home.arpa Fri Jan  1 10:00:00 1999\n", nullptr},
      {mailbox_like_tar, nullptr},  // a mailbox whose text has tar's mark
      {"", nullptr},
      {"PK", nullptr},                  // cut short
      {"Path: a-lh5-b\n", nullptr},     // "-lh" but not where LHA has it
      {"PKZIP notes\n", nullptr},
  };
  for (const Case& c : cases) {
    const char* kind = ArchiveKind(c.Head);
    EXPECT_EQ(kind ? std::string(kind) : "none", c.Kind ? std::string(c.Kind) : "none") << c.Head;
  }
}
