// A settings file that names a password file decides where the password
// goes: whoever may write it, or replace it in its directory, could send it
// to a server of their own. Such a file is refused, with the chmod that
// mends it; without a password file the same modes are of no concern.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "base/run_end.h"
#include "nntp/nntp_settings.h"
#include "support/scratch.h"

TEST(NntpSettingsGuard, RefusesSettingsOthersMayChangeWhenAPasswordIsNamed) {
  struct Case {
    const char* What;
    mode_t File, Dir;
    bool Password;
    const char* Fault;  // "" : read
  } cases[] = {
      {"owner's file in the owner's directory", 0600, 0700, true, ""},
      {"readable by all, writable by the owner", 0644, 0755, true, ""},
      {"file writable by its group", 0664, 0755, true, "HOMEBBS.NNTP: is writable by group or others (mode 0664)"},
      {"file writable by all", 0666, 0700, true, "HOMEBBS.NNTP: is writable by group or others (mode 0666)"},
      {"directory writable by its group", 0600, 0770, true, "which is writable by group or others (mode 0770)"},
      {"directory writable by all, sticky", 0600, 01777, true, "which is writable by group or others (mode 1777)"},
      {"no password: a shared file is no secret's", 0666, 0777, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ScratchDir root;
    std::string dir = root / "zt";
    std::string file = dir + "/HOMEBBS.NNTP";
    WriteFileBytes(dir + "/secret", "pw\n");
    ::chmod((dir + "/secret").c_str(), 0600);
    WriteFileBytes(file, std::string("server = news.example.net\n") +
                             (c.Password ? "user = jane\npassword-file = secret\n" : ""));
    ::chmod(file.c_str(), c.File);
    ::chmod(dir.c_str(), c.Dir);
    RunEndMessage.clear();
    std::string fault;
    try {
      ReadNntpSettings(file);
    } catch (const RunEnded& ended) {
      EXPECT_EQ(ended.ExitCode, 2);
      fault = RunEndMessage;
    }
    ::chmod(dir.c_str(), 0700);
    if (*c.Fault == '\0') {
      EXPECT_EQ(fault, "");
      continue;
    }
    EXPECT_NE(fault.find(c.Fault), std::string::npos) << fault;
    // The message says how to mend it, for the one that is at fault.
    std::string fix = "(chmod go-w " + (c.File & 022 ? file : dir + "/") + ")";
    EXPECT_NE(fault.find(fix), std::string::npos) << fault;
  }
}
