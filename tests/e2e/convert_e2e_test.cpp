#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "packet/qwk_header.h"
#include "support/conversion_fixture.h"
#include "support/run_fixture.h"
#include "support/run_program.h"
#include "support/scratch.h"

namespace {
struct Installed {
  ScratchDir Dir;
  // Initialised from Dir, so Dir has to stay declared above it.
  std::string Program = Dir / "zt";
  Installed() {
    CopyFileTo(ZT_BINARY, Program);
    WriteFileBytes(Dir / "HOMEBBS.CFG", JoinLines({"Example News Hub", "Springfield", "+1 555 0100", "HOMEBBS",
                                                   "Jane Reader", "spool/", "work/", "qwk/", "", "",
                                                   "./test-archiver", ""},
                                                  "\r\n"));
    MakeDirectory(Dir / "spool");
    MakeDirectory(Dir / "work");
    MakeDirectory(Dir / "qwk");
    // The archiver keeps a copy of the packet files it is given.
    WriteExecutable(Dir / "test-archiver", "#!/bin/sh\nmkdir -p kept && cp work/* kept/ 2>/dev/null; : > \"$1\"\n");
    std::string spool;
    for (int i = 1; i <= 3; ++i)
      spool += "From jane@example.org Sat Jan  2 10:00:00 1993\nFrom: jane@example.org (Jane Poster)\n"
               "Newsgroups: comp.misc\nSubject: Hello " +
               std::to_string(i) + "\nDate: Sat, 2 Jan 1993 10:00:00 GMT\nLines: 1\n\nOne body line.\n";
    WriteFileBytes(Dir / "spool/news", spool);
  }
  ProgramResult Run() { return RunProgram(Program, {"HOMEBBS", "/in"}, Dir.Path); }
  // A packet file as the archiver saw it (or in the work directory while no
  // archiving stage runs).
  std::string PacketFile(const std::string& name) {
    // The kept/ copy comes from the archiver script, so this is to be called after Run().
    return PathExists(Dir / ("kept/" + name)) ? ReadFileBytes(Dir / ("kept/" + name)) : ReadFileBytes(Dir / ("work/" + name));
  }
};
}  // namespace

TEST(ConvertRun, WritesThePacketFiles) {
  Installed zt;
  // Read before the run, so that the comparison at the end can detect a changed spool.
  std::string spool = ReadFileBytes(zt.Dir / "spool/news");
  ProgramResult r = zt.Run();
  ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_EQ(r.Stderr, "");
  std::string messages = zt.PacketFile("MESSAGES.DAT");
  // The header block and three messages of two blocks each.
  ASSERT_EQ(messages.size(), 128u + 3 * 256u);
  EXPECT_EQ(messages.substr(0, 37), "Produced by Qmail Compatible ZT v1.01");
  std::string problem;
  std::vector<WalkedMessage> m = WalkBlockCounts(messages, &problem);
  ASSERT_EQ(problem, "");
  ASSERT_EQ(m.size(), 3u);
  for (std::size_t i = 0; i < m.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string& h = m[i].Header;
    std::string n = std::to_string(i + 1);
    // Status "-", the number padded to 7, date (8), time (5) and the To name padded to 25: 1 + 7 +
    // 8 + 5 + 25 = 46 characters.
    EXPECT_EQ(h.substr(0, 46), "-" + n + "      01-02-9310:00ALL                      ");
    EXPECT_EQ(Field(h, FromNameOffset, 25), "Jane Poster" + std::string(14, ' '));
    EXPECT_EQ(Field(h, SubjectOffset, 25), "Hello " + n + std::string(18, ' '));
    // The count includes the header block: 128 bytes of header and 128 of text make 2.
    EXPECT_EQ(Field(h, BlockCountOffset, 6), "2     ");
    // Plain char may be signed; without the cast a byte above 127 would compare as negative.
    EXPECT_EQ(static_cast<std::uint8_t>(h[ActiveFlagOffset]), QwkActive);
    EXPECT_EQ(QwkWordAt(reinterpret_cast<const std::uint8_t*>(h.data()), ConferenceOffset), 1);
    EXPECT_EQ(QwkWordAt(reinterpret_cast<const std::uint8_t*>(h.data()), LogicalNumberOffset), i + 1);
    EXPECT_EQ(h[NetTagOffset], '\0');
    // The copied header lines have an order of their own: Date comes first here, though From leads
    // in the spool, and "Lines: 1" is not among them.
    EXPECT_EQ(m[i].Lines, (std::vector<std::string>{"Date: Sat, 2 Jan 1993 10:00:00 GMT", "Newsgroups: comp.misc",
                                                     "From: jane@example.org (Jane Poster)", "Subject: Hello " + n, "",
                                                     "One body line."}));
  }
  std::string control = zt.PacketFile("CONTROL.DAT");
  // rfind from position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(control.rfind("Example News Hub\r\nSpringfield\r\n+1 555 0100\r\nSysOp, Sysop\r\n00000 ,HOMEBBS\r\n", 0),
            0u)
      << control;
  // The 1 after the two zeros is the conference count less one: conferences 0 and 1 follow.
  EXPECT_EQ(control.substr(control.find("\r\nJane Reader\r\n")),
            "\r\nJane Reader\r\nMENU\r\n0\r\n0\r\n1\r\n0\r\nelectronic.mail\r\n1\r\ncomp.misc\r\n");
  EXPECT_EQ(ReadFileBytes(zt.Dir / "spool/news"), spool) << "the spool is only read";
  EXPECT_EQ(r.Stdout, "Exec: ./test-archiver qwk/HOMEBBS.QWK work/*.*\n"
                      "Messages Processed: 3 in 1 conference; packet qwk/HOMEBBS.QWK\n");
}

TEST(ConvertRun, PacketFilesOnAFullDisk) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no writable /dev/full on this system";
  struct Case {
    const char* file;  // linked to /dev/full
    int exit_code;
    std::string stderr_start;
    std::size_t messages;  // complete messages left in work/MESSAGES.DAT
  } cases[] = {
      {"MESSAGES.DAT", 1, "Unable to write to disk!  Disk may be full!\n", 0},
      {"CONTROL.DAT", 101, "Runtime error 101", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Installed zt;
    std::filesystem::create_symlink("/dev/full", zt.Dir / ("work/" + std::string(c.file)));
    ProgramResult r = zt.Run();
    EXPECT_EQ(r.ExitCode, c.exit_code);
    EXPECT_EQ(r.Stderr.rfind("zt: " + std::string(c.stderr_start), 0), 0u) << r.Stderr;
    EXPECT_EQ(r.Stderr.find('\n'), r.Stderr.size() - 1) << "one line: " << r.Stderr;
    EXPECT_EQ(std::filesystem::read_symlink(zt.Dir / ("work/" + std::string(c.file))), "/dev/full") << "the link stays";
    if (c.messages) {
      std::string problem;
      EXPECT_EQ(WalkBlockCounts(ReadFileBytes(zt.Dir / "work/MESSAGES.DAT"), &problem).size(), c.messages) << problem;
    } else {
      EXPECT_FALSE(PathExists(zt.Dir / "work/CONTROL.DAT"));
    }
    EXPECT_FALSE(PathExists(zt.Dir / "kept")) << "no archiver after a stop";
  }
}
