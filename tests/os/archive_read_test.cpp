#include <gtest/gtest.h>

#include <cerrno>

#include <map>
#include <string>
#include <vector>

#include "os/fault_seam.h"
#include "os/archive_read.h"
#include "os/dos_error.h"
#include "os/dos_file.h"
#include "support/rep_builder.h"
#include "support/scratch.h"
#include "support/shell_run.h"

namespace {

struct Read {
  ArchiveOutcome Outcome;
  std::map<std::string, std::string> Members;  // the wanted ones, whole
  std::vector<std::string> Seen;               // every member offered
  int Chunks = 0;
};

Read ReadWanting(const std::string& path, const std::string& wanted_prefix) {
  Read r;
  std::string current;
  ArchiveVisitor v;
  v.Wants = [&](std::string_view name) {
    r.Seen.emplace_back(name);
    current = name;
    return name.substr(0, wanted_prefix.size()) == wanted_prefix;
  };
  v.Data = [&](const std::uint8_t* bytes, std::size_t count) {
    ++r.Chunks;
    r.Members[current].append(reinterpret_cast<const char*>(bytes), count);
    return true;
  };
  v.MemberEnd = [&](std::string_view name) { r.Members[std::string(name)]; };
  r.Outcome = ReadArchive(path, v);
  return r;
}

std::string Pattern(std::size_t size) {
  std::string text;
  for (std::size_t i = 0; i < size; ++i) text += static_cast<char>('a' + (i * 7 + i / 300) % 26);
  return text;
}

TEST(ArchiveRead, WantedMembersOfAZipComeWholeInChunks) {
  ScratchDir dir;
  std::string big = Pattern(300000);
  ASSERT_EQ(ZipReplyPacket(dir / "p.zip", {{"A.TXT", "first"}, {"BIG.DAT", big}, {"C.TXT", "third"}}), "");
  Read r = ReadWanting(dir / "p.zip", "B");
  EXPECT_TRUE(r.Outcome.Ok()) << r.Outcome.Problem;
  EXPECT_EQ(r.Seen, (std::vector<std::string>{"A.TXT", "BIG.DAT", "C.TXT"}));
  ASSERT_EQ(r.Members.size(), 1u);
  EXPECT_EQ(r.Members["BIG.DAT"], big);
  EXPECT_GT(r.Chunks, 1);
}

TEST(ArchiveRead, ATarArchiveReadsToo) {
  ScratchDir dir;
  WriteFileBytes(dir / "in/HOMEBBS.MSG", "reply bytes");
  ShellResult made = RunShell("cd " + ShellQuote(dir / "in") + " && tar -cf ../p.tar HOMEBBS.MSG");
  ASSERT_EQ(made.ExitCode, 0) << made.Err;
  Read r = ReadWanting(dir / "p.tar", "HOMEBBS");
  EXPECT_TRUE(r.Outcome.Ok()) << r.Outcome.Problem;
  EXPECT_EQ(r.Members["HOMEBBS.MSG"], "reply bytes");
}

TEST(ArchiveRead, WhatIsNoArchiveIsRefused) {
  struct Case {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"text", "just some text\n"},
      {"a zip cut short", "PK\x03\x04 truncated"},
      // An mtree description names files on disk; it must not be read.
      {"mtree naming a file", "#mtree\n./x type=file contents=/etc/hostname\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir dir;
    WriteFileBytes(dir / "p.rep", c.Bytes);
    Read r = ReadWanting(dir / "p.rep", "");
    EXPECT_FALSE(r.Outcome.Ok());
    EXPECT_EQ(r.Outcome.Error, 0);
    EXPECT_FALSE(r.Outcome.Problem.empty());
    for (const auto& [name, bytes] : r.Members) EXPECT_TRUE(bytes.empty()) << name;
  }
}

TEST(ArchiveRead, FileErrorsComeBackAsDosCodes) {
  ScratchDir dir;
  EXPECT_EQ(ReadWanting(dir / "missing.zip", "").Outcome.Error, DosFileNotFound);
  EXPECT_EQ(ReadWanting(dir / "nodir/missing.zip", "").Outcome.Error, DosPathNotFound);

  ASSERT_EQ(ZipReplyPacket(dir / "p.zip", {{"A.TXT", Pattern(200000)}}), "");
  for (long nth : {1L, 2L, 3L}) {
    SCOPED_TRACE(nth);
    ClearOsFaults();
    AddOsFault({OsOp::Read, false, "p.zip", nth, true, EIO});
    Read r = ReadWanting(dir / "p.zip", "A");
    ClearOsFaults();
    EXPECT_EQ(r.Outcome.Error, DosReadFault);
    EXPECT_FALSE(r.Outcome.Ok());
  }
  AddOsFault({OsOp::Open, false, "p.zip", 1, false, EACCES});
  EXPECT_EQ(ReadWanting(dir / "p.zip", "A").Outcome.Error, DosAccessDenied);
  ClearOsFaults();
}

TEST(ArchiveRead, NamesAreMatchedAsDosMatchesThem) {
  ScratchDir dir;
  ASSERT_EQ(ZipReplyPacket(dir / "corpus.rep", {{"CORPUS.MSG", "x"}}), "");
  Read r = ReadWanting(dir / "CORPUS.REP", "CORPUS");
  EXPECT_TRUE(r.Outcome.Ok()) << r.Outcome.Problem;
  EXPECT_EQ(r.Members["CORPUS.MSG"], "x");
}

}  // namespace
