// scripts/lib/skipped_tests.py, which scripts/test runs on ctest's JUnit
// file to name each skipped test and the reason its test gave.
#include <gtest/gtest.h>

#include <string>

#include "support/scratch.h"
#include "support/shell_run.h"

namespace {

std::string Case(const std::string& name, const std::string& status, const std::string& output) {
  std::string skipped = status == "notrun" ? "<skipped message=\"SKIP_REGULAR_EXPRESSION_MATCHED\"/>" : "";
  return "<testcase name=\"" + name + "\" classname=\"" + name + "\" time=\"0\" status=\"" + status + "\">" +
         skipped + "<system-out>" + output + "</system-out></testcase>\n";
}

std::string GtestOutput(const std::string& name, const std::string& skip_lines) {
  std::string out = "Running main()\n[ RUN      ] " + name + "\n";
  if (!skip_lines.empty()) out += "/src/tests/x_test.cpp:12: Skipped\n" + skip_lines + "[  SKIPPED ] " + name + " (0 ms)\n";
  else out += "[       OK ] " + name + " (0 ms)\n";
  return out;
}

ShellResult Report(const ScratchDir& dir, const std::string& cases, const std::string& label) {
  WriteFileBytes(dir / "r.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuite name=\"x\" tests=\"3\">\n" +
                                    cases + "</testsuite>\n");
  return RunShell("python3 " + ShellQuote(ZT_SOURCE_DIR "/scripts/lib/skipped_tests.py") + " " +
                  ShellQuote(dir / "r.xml") + (label.empty() ? "" : " " + ShellQuote(label)));
}

}  // namespace

TEST(SkippedTestsReport, NamesEachSkippedTestWithItsReason) {
  if (RunShell("command -v python3").ExitCode != 0) GTEST_SKIP() << "python3 is not installed";
  ScratchDir dir;
  struct {
    std::string cases, label, expected;
  } table[] = {
      {Case("A.Runs", "run", GtestOutput("A.Runs", "")), "build", ""},
      {Case("A.Runs", "run", GtestOutput("A.Runs", "")) +
           Case("B.NeedsRoot", "notrun", GtestOutput("B.NeedsRoot", "not root: dpkg needs root\n")) +
           Case("C.Two", "notrun", GtestOutput("C.Two", "first line\n  second &amp; last\n")),
       "build-asan",
       "== 2 tests skipped (build-asan) ==\n  B.NeedsRoot: not root: dpkg needs root\n"
       "  C.Two: first line second & last\n"},
      {Case("D.Quiet", "notrun", "no output of gtest\n"), "", "== 1 test skipped ==\n  D.Quiet: (no reason given)\n"},
  };
  for (const auto& c : table) {
    ShellResult r = Report(dir, c.cases, c.label);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, c.expected);
  }
}
