// The news server settings: defaults, every value that reads, and a message
// naming file, line and fault (exit code 2) for each that does not.
#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

#include "base/run_end.h"
#include "nntp/nntp_settings.h"
#include "os/fault_seam.h"
#include "support/scratch.h"

namespace {

// The message the run ended with (exit code 2 checked), "" when it read.
std::string FaultOf(const std::string& path) {
  RunEndMessage.clear();
  try {
    ReadNntpSettings(path);
  } catch (const RunEnded& ended) {
    EXPECT_EQ(ended.ExitCode, 2);
    return RunEndMessage;
  }
  return "";
}

class NntpSettingsTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  std::string file = dir / "HOMEBBS.NNTP";

  void SetUp() override {
    WriteFileBytes(dir / "secret", "pw\n");
    ::chmod((dir / "secret").c_str(), 0600);
    WriteFileBytes(dir / "ca.pem", "not read here\n");
  }
  NntpSettings Read(const std::string& text) {
    WriteFileBytes(file, text);
    return ReadNntpSettings(file);
  }
};

TEST(NntpSettingsPath, TakesTheListNamingRule) {
  EXPECT_EQ(NntpSettingsPathFor("/etc/zt/HOMEBBS.CFG"), "/etc/zt/HOMEBBS.NNTP");
  EXPECT_EQ(NntpSettingsPathFor("conf/HOMEBBS"), "conf/HOMEBBS.NNTP");
  EXPECT_EQ(NntpSettingsPathFor("a.b/home.cfg"), "a.b/home.NNTP");
}

TEST_F(NntpSettingsTest, DefaultsFollowTheTlsMode) {
  NntpSettings s = Read("server = news.example.net\n");
  EXPECT_EQ(s.Path, file);
  EXPECT_EQ(s.Server, "news.example.net");
  EXPECT_EQ(s.Tls, NntpTls::Implicit);
  EXPECT_EQ(s.Port, 563);
  EXPECT_EQ(s.CaFile, "");
  EXPECT_EQ(s.User, "");
  EXPECT_EQ(s.FirstFetch, 100);
  EXPECT_EQ(s.MaxPerGroup, 1000);
  EXPECT_EQ(s.TimeoutSeconds, 60);
  EXPECT_TRUE(s.Compress);
  EXPECT_EQ(s.MaxArticleSize, 64L << 20);
  EXPECT_FALSE(s.SkipOversize);
  EXPECT_FALSE(s.QwkePacket);  // an existing setup keeps plain QWK
  EXPECT_EQ(Read("server = n\ntls = starttls\n").Port, 119);
  EXPECT_EQ(Read("server = n\ntls = off\n").Port, 119);
  EXPECT_EQ(Read("server = n\ntls = off\nport = 2119\n").Port, 2119);
}

TEST_F(NntpSettingsTest, ReadsEveryKeyWithCommentsBlanksAndCrLf) {
  NntpSettings s = Read(
      "# the news server\r\n"
      "\r\n"
      "  Server=[::1]  \r\n"
      "TLS = StartTLS\r\n"
      "port = 1119\r\n"
      "\t# ca of the house\n"
      "ca-file = ca.pem\n"
      "user = reader\n"
      "password-file = secret\n"
      "first-fetch = 0\n"
      "max-per-group = 5\n"
      "timeout = 7\n"
      "Compress = No\n"
      "max-article-size = 512K\n"
      "oversize = Skip\n"
      "packet = QWKE\n");
  EXPECT_EQ(s.Server, "::1");
  EXPECT_EQ(s.Tls, NntpTls::StartTls);
  EXPECT_EQ(s.Port, 1119);
  EXPECT_EQ(s.CaFile, dir / "ca.pem");  // relative to the settings file
  EXPECT_EQ(s.User, "reader");
  EXPECT_EQ(s.PasswordFile, dir / "secret");
  EXPECT_EQ(s.FirstFetch, 0);
  EXPECT_EQ(s.MaxPerGroup, 5);
  EXPECT_EQ(s.TimeoutSeconds, 7);
  EXPECT_FALSE(s.Compress);
  EXPECT_TRUE(Read("server = n\ncompress = YES\n").Compress);
  EXPECT_EQ(s.MaxArticleSize, 512 * 1024);
  EXPECT_TRUE(s.SkipOversize);
  EXPECT_EQ(Read("server = n\nmax-article-size = 4096\n").MaxArticleSize, 4096);
  EXPECT_EQ(Read("server = n\nmax-article-size = 1024m\n").MaxArticleSize, 1L << 30);
  EXPECT_FALSE(Read("server = n\noversize = retry\n").SkipOversize);
  EXPECT_TRUE(s.QwkePacket);
  EXPECT_FALSE(Read("server = n\npacket = qwk\n").QwkePacket);
  EXPECT_EQ(Read("server = n\nca-file = " + dir / "ca.pem" + "\n").CaFile, dir / "ca.pem");
}

TEST_F(NntpSettingsTest, NamesFileLineAndFault) {
  struct Case {
    std::string text;
    std::string fault;  // after the file's path
  };
  const Case cases[] = {
      {"", ": no \"server\" line (the news server's name)"},
      {"# only a comment\nport = 119\n", ": no \"server\" line (the news server's name)"},
      {"server = n\nservers = m\n", ":2: unknown key \"servers\""},
      {"server = n\nsome words\n", ":2: not a line \"key = value\""},
      {"server = n\nserver = m\n", ":2: \"server\" given twice (first on line 1)"},
      {"server =\n", ":1: \"server\" has no value"},
      {"server = a b\n", ":1: server \"a b\" is not a host name or address"},
      {"server = n\nport = 0\n", ":2: port \"0\" is not 1 to 65535"},
      {"server = n\nport = 65536\n", ":2: port \"65536\" is not 1 to 65535"},
      {"server = n\nport = 119x\n", ":2: port \"119x\" is not 1 to 65535"},
      {"server = n\nport = +119\n", ":2: port \"+119\" is not 1 to 65535"},
      {"server = n\ntls = yes\n", ":2: tls \"yes\" is not implicit, starttls or off"},
      {"server = n\nfirst-fetch = -1\n", ":2: first-fetch \"-1\" is not a count of 0 or more"},
      {"server = n\nfirst-fetch = 100  # newest\n", ":2: a comment after the value: put it on a line of its own, beginning with \"#\""},
      {"server = n # the provider's\n", ":1: a comment after the value: put it on a line of its own, beginning with \"#\""},
      {"server = n\nmax-per-group = 0\n", ":2: max-per-group \"0\" is not a count of 1 or more"},
      {"server = n\ntimeout = 0\n", ":2: timeout \"0\" is not 1 to 86400 seconds"},
      {"server = n\ntimeout = 1.5\n", ":2: timeout \"1.5\" is not 1 to 86400 seconds"},
      {"server = n\ncompress = maybe\n", ":2: compress \"maybe\" is not yes or no"},
      {"server = n\nmax-article-size = 4095\n", ":2: max-article-size \"4095\" is not 4K to 1024M bytes"},
      {"server = n\nmax-article-size = 1025M\n", ":2: max-article-size \"1025M\" is not 4K to 1024M bytes"},
      {"server = n\nmax-article-size = 2G\n", ":2: max-article-size \"2G\" is not 4K to 1024M bytes"},
      {"server = n\nmax-article-size = M\n", ":2: max-article-size \"M\" is not 4K to 1024M bytes"},
      {"server = n\noversize = drop\n", ":2: oversize \"drop\" is not retry or skip"},
      {"server = n\npacket = soup\n", ":2: packet \"soup\" is not qwk or qwke"},
      {"server = n\n\nuser = reader\n", ":3: \"user\" needs a \"password-file\""},
      {"server = n\npassword-file = secret\n", ":2: \"password-file\" needs a \"user\""},
      {"server = n\nuser = a b\n", ":2: user holds a blank or a control character"},
      {"server = n\nca-file = none.pem\n", ":2: ca-file " + dir / "none.pem" + ": no such file or directory"},
      {"server = n\nca-file = .\n", ":2: ca-file " + dir / "." + " is not an ordinary file"},
      {"server = n\nuser = u\npassword-file = gone\n",
       ":3: password file " + dir / "gone" + ": no such file or directory"},
  };
  for (const Case& c : cases) {
    WriteFileBytes(file, c.text);
    EXPECT_EQ(FaultOf(file), file + c.fault) << c.text;
  }
  EXPECT_EQ(FaultOf(dir / "MISSING.NNTP"), dir / "MISSING.NNTP" + ": cannot be read: no such file or directory");
  // A pipe in its place is refused without waiting for a writer.
  ASSERT_EQ(::mkfifo((dir / "FIFO.NNTP").c_str(), 0600), 0);
  EXPECT_EQ(FaultOf(dir / "FIFO.NNTP"), dir / "FIFO.NNTP" + ": is not an ordinary file");
  WriteFileBytes(dir / "LARGE.NNTP", "server = n\n" + std::string(70000, '#') + "\n");
  EXPECT_EQ(FaultOf(dir / "LARGE.NNTP"), dir / "LARGE.NNTP" + ": is too large for a settings file");
  // A file that opens and then fails: why, in words, never a DOS code.
  struct IoFault {
    OsOp Op;
    int Error;
    const char* Says;
  } faults[] = {{OsOp::Open, EACCES, ": cannot be read: permission denied"},
                {OsOp::Read, EIO, ": cannot be read: input/output error"}};
  for (const IoFault& f : faults) {
    WriteFileBytes(file, "server = n\n");
    OsFault fault;
    fault.Op = f.Op;
    fault.NamePart = "HOMEBBS.NNTP";
    fault.Errno = f.Error;
    AddOsFault(fault);
    std::string said = FaultOf(file);
    ClearOsFaults();
    EXPECT_EQ(said, file + f.Says);
  }
}

TEST_F(NntpSettingsTest, RefusesAPasswordFileOthersCanReach) {
  WriteFileBytes(file, "server = n\nuser = u\npassword-file = secret\n");
  for (mode_t mode : {0644, 0640, 0604, 0620, 0602}) {
    ::chmod((dir / "secret").c_str(), mode);
    char octal[8];
    std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode));
    EXPECT_EQ(FaultOf(file), file + ":3: password file " + dir / "secret" + " has mode " + octal +
                                 ": it must be readable by its owner alone (chmod 600)");
  }
  ::chmod((dir / "secret").c_str(), 0400);
  EXPECT_EQ(FaultOf(file), "");
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown((dir / "secret").c_str(), 65534, 65534), 0);
    EXPECT_EQ(FaultOf(file), file + ":3: password file " + dir / "secret" +
                                 " (mode 0400) is not owned by the user running this program");
  }
}

}  // namespace
