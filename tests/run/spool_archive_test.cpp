// zt /in passes over a spool file that begins as an archive, named: a
// packet or a reply packet saved into the spool holds no articles, though a
// stored (uncompressed) archive of a mailbox holds its separator lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/round_fixture.h"
#include "support/scratch.h"
#include "support/shell_run.h"

TEST(SpoolArchive, ArchivesInTheSpoolAreNamedAndPassedOver) {
  if (RunShell("command -v zip && command -v unzip").ExitCode != 0) GTEST_SKIP() << "zip or unzip is not installed";
  RoundTree t;
  ScratchDir elsewhere;
  WriteFileBytes(elsewhere / "saved", SpoolFileOf("inside", 3));
  ASSERT_EQ(RunShell("cd " + ShellQuote(elsewhere.Path) + " && zip -q -0 " + ShellQuote(t.Spool + "/HOMEBBS.REP") +
                     " saved").ExitCode, 0);
  WriteFileBytes(t.Spool + "/0001", SpoolFileOf("a", 2));
  const std::string rep = ReadFileBytes(t.Spool + "/HOMEBBS.REP");
  ShellResult r = RunShell("cd " + ShellQuote(t.Root.Path) + " && bin/zt bin/HOMEBBS /in 2>&1");
  ASSERT_EQ(r.ExitCode, 0) << r.Out;
  EXPECT_NE(r.Out.find("Not articles, passed over: " + t.Spool + "/HOMEBBS.REP is a zip archive"), std::string::npos)
      << r.Out;
  std::vector<std::string> ids = PacketMessageIds(t.Qwk);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"<a.1@zt.home.arpa>", "<a.2@zt.home.arpa>"}));
  EXPECT_EQ(ReadFileBytes(t.Spool + "/HOMEBBS.REP"), rep);
}
