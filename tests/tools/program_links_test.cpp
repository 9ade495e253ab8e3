// The libraries follow the table of folders: the network programs and the
// archiver carry none of the converter's screen, zt does.
#include <gtest/gtest.h>

#include <string>

#include "support/shell_run.h"

TEST(ProgramLinks, OnlyZtCarriesTheScreen) {
  if (RunShell("command -v nm").ExitCode != 0) GTEST_SKIP() << "nm is missing";
  struct Case {
    const char* Program;
    bool Screen;
  } cases[] = {
      {ZT_BINARY, true},        {QWKFETCH_BINARY, false}, {QWKPOST_BINARY, false},
      {QWKSYNC_BINARY, false},  {ZT_QWKZIP_BINARY, false},
  };
  for (const Case& c : cases) {
    ShellResult symbols = RunShell("nm -C " + ShellQuote(c.Program));
    ASSERT_EQ(symbols.ExitCode, 0) << c.Program << symbols.Err;
    for (const char* name : {" ShowMessage(", " Screen\n", " PresentScreenNow("})
      EXPECT_EQ(symbols.Out.find(name) != std::string::npos, c.Screen) << c.Program << ":" << name;
  }
}
