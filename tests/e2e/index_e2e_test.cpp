// "/index" through the built program, run as a script would run it: the
// index files that the archiver is given, and the files that a run with no
// message leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/packet_walk.h"
#include "support/run_fixture.h"
#include "support/run_program.h"
#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;

const std::string CancelArticle =
    "From ed@example.org Tue May 30 08:00:00 1995\n"
    "From: ed@example.org (Ed Example)\n"
    "Newsgroups: sci.space\n"
    "To: Jane Reader <jane@example.org>\n"
    "Subject: cmsg cancel <ed.1@example.org>\n"
    "Control: cancel <ed.1@example.org>\n"
    "Date: Tue, 30 May 1995 08:00:00 GMT\n"
    "Lines: 1\n"
    "\n"
    "cancelled\n";

// The program in a directory of its own; the archiver keeps a copy of the
// work files it is asked to pack (in seen/) and makes the archive.
struct IndexRun {
  ScratchDir Dir;
  std::string Program = Dir / "zt";
  IndexRun() {
    CopyFileTo(ZT_BINARY, Program);
    WriteFileBytes(Dir / "HOMEBBS.CFG",
                   JoinLines({"Example News Hub", "Springfield", "+1 555 0100", "HOMEBBS", "Jane Reader", "spool/",
                              "work/", "qwk/", "", "", "./snapshot-archiver", ""},
                             "\n"));
    WriteFileBytes(Dir / "HOMEBBS.LST", ReadFileBytes(ZT_SOURCE_DIR "/examples/HOMEBBS.LST"));
    MakeDirectory(Dir / "spool");
    MakeDirectory(Dir / "work");
    MakeDirectory(Dir / "qwk");
    MakeDirectory(Dir / "seen");
    WriteExecutable(Dir / "snapshot-archiver", "#!/bin/sh\ncp $2 seen/ && : > \"$1\"\n");
  }
  ProgramResult Run() { return RunProgram(Program, {"HOMEBBS", "/in", "/index"}, Dir.Path); }
};

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(IndexRun, TheArchiverIsGivenAnIndexPerConferenceAndThePersonalIndex) {
  IndexRun zt;
  for (const auto& e : fs::directory_iterator(ZT_SOURCE_DIR "/examples/spool"))
    fs::copy_file(e.path(), zt.Dir / ("spool/" + e.path().filename().string()));
  WriteFileBytes(zt.Dir / "spool/zz-cancel", CancelArticle);

  ProgramResult r = zt.Run();
  ASSERT_FALSE(r.TimedOut);
  ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_EQ(r.Stderr, "");
  EXPECT_TRUE(fs::exists(zt.Dir / "qwk/HOMEBBS.QWK"));
  EXPECT_EQ(Names(zt.Dir / "work"), std::vector<std::string>{}) << "the index files are deleted after packing";

  std::vector<PacketEntry> messages = WalkPacket(ReadFileBytes(zt.Dir / "seen/MESSAGES.DAT"));
  ASSERT_GE(messages.size(), 8u);
  ExpectedIndexes expected = IndexesFor(messages, "Jane Reader");
  ExpectIndexFiles(zt.Dir / "seen", expected);
  // The article to Jane Reader and the cancel message to her are both
  // personal; the cancel message is in no conference index.
  EXPECT_EQ(expected.Personal.size(), 2u);
  EXPECT_EQ(expected.Personal.back().Record, messages.back().Record);
  std::size_t indexed = 0;
  for (const auto& [conference, entries] : expected.Conferences) indexed += entries.size();
  EXPECT_EQ(indexed, messages.size() - 1);
  // The summary line counts what the packet holds.
  std::set<std::uint16_t> conferences;
  for (const PacketEntry& m : messages) conferences.insert(m.Conference);
  EXPECT_EQ(r.Stdout.substr(r.Stdout.rfind('\n', r.Stdout.size() - 2) + 1),
            "Messages Processed: " + std::to_string(messages.size()) + " in " + std::to_string(conferences.size()) +
                " conferences, " + std::to_string(expected.Personal.size()) + " personal; packet qwk/HOMEBBS.QWK\n");
}

// No article (a day without news): an empty packet, exit code 0, and the
// indexes opened before the first message are gone again.
TEST(IndexRun, NoMessageMakesAnEmptyPacketWithoutIndexes) {
  IndexRun zt;
  ProgramResult r = zt.Run();
  ASSERT_FALSE(r.TimedOut);
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_EQ(r.Stderr, "");
  EXPECT_EQ(Names(zt.Dir / "seen"), (std::vector<std::string>{"CONTROL.DAT", "MESSAGES.DAT"}));
  EXPECT_EQ(fs::file_size(zt.Dir / "seen/MESSAGES.DAT"), 128u);
  EXPECT_EQ(Names(zt.Dir / "work"), std::vector<std::string>{});
  EXPECT_EQ(Names(zt.Dir / "qwk"), std::vector<std::string>{"HOMEBBS.QWK"});
}

}  // namespace
