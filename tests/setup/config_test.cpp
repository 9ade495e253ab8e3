#include <gtest/gtest.h>

#include <cerrno>

#include <string>
#include <vector>

#include "os/fault_seam.h"
#include "os/dos_file.h"
#include "setup/config.h"
#include "setup/run_values.h"
#include "support/in_process_run.h"
#include "support/run_fixture.h"
#include "support/scratch.h"

namespace {

struct Fields {
  std::string BbsName, BbsCity, BbsPhone, BbsId, UserName, SpoolDir, WorkDir, OutputDir, ArchiverPath;
};

Fields ReadFields() {
  return {Config.BbsName.Str(),  Config.BbsCity.Str(),  Config.BbsPhone.Str(),
          Config.BbsId.Str(),    Config.UserName.Str(), Config.SpoolDir.Str(),
          Config.WorkDir.Str(),  Config.OutputDir.Str(), Config.ArchiverPath.Str()};
}

// Each field has its own check, so a failure names the field that is wrong; a line read out of
// place shows as several.
void ExpectFields(const Fields& want) {
  Fields got = ReadFields();
  EXPECT_EQ(got.BbsName, want.BbsName);
  EXPECT_EQ(got.BbsCity, want.BbsCity);
  EXPECT_EQ(got.BbsPhone, want.BbsPhone);
  EXPECT_EQ(got.BbsId, want.BbsId);
  EXPECT_EQ(got.UserName, want.UserName);
  EXPECT_EQ(got.SpoolDir, want.SpoolDir);
  EXPECT_EQ(got.WorkDir, want.WorkDir);
  EXPECT_EQ(got.OutputDir, want.OutputDir);
  EXPECT_EQ(got.ArchiverPath, want.ArchiverPath);
}

// r9, r10 and r12 stand on lines that fill no field. If reading slips by one line, r10 or r12
// turns up in ArchiverPath.
const std::vector<std::string> Twelve = {"Home BBS", "Springfield", "+1 555 0100", "HOMEBBS", "Jane Reader",
                                         "spool/", "work/", "qwk/", "r9", "r10", "./qwkzip", "r12"};
const Fields TwelveFields = {"Home BBS", "Springfield", "+1 555 0100", "HOMEBBS", "Jane Reader",
                             "spool/", "work/", "qwk/", "./qwkzip"};

// lines is a copy, so Twelve stays as it is and calls can be nested to change two lines. index
// counts from 0 and must be below lines.size(): 2 is the third line, the phone.
std::vector<std::string> With(std::vector<std::string> lines, std::size_t index, std::string value) {
  lines[index] = std::move(value);
  return lines;
}

struct ConfigCase {
  const char* Name;
  std::string Bytes;
  Fields Want;
};

TEST(ReadConfig, LinesAndWidths) {
  std::string long_name(300, 'n');
  const ConfigCase cases[] = {
      {"CR LF", JoinLines(Twelve, "\r\n"), TwelveFields},
      {"CR alone", JoinLines(Twelve, "\r"), TwelveFields},
      {"LF alone", JoinLines(Twelve, "\n"), TwelveFields},
      {"mixed line ends, no end after the last line",
       "Home BBS\rSpringfield\n+1 555 0100\r\nHOMEBBS\n\rJane Reader\r\nspool/\nwork/\nqwk/\nr9\nr10\n./qwkzip\nr12",
       {"Home BBS", "Springfield", "+1 555 0100", "HOMEBBS", "", "Jane Reader", "spool/", "work/", "r10"}},
      {"30-character phone keeps 25, user still from line 5",
       JoinLines(With(Twelve, 2, "123456789012345678901234567890"), "\r\n"),
       {"Home BBS", "Springfield", "1234567890123456789012345", "HOMEBBS", "Jane Reader", "spool/", "work/", "qwk/",
        "./qwkzip"}},
      {"12-character packet id keeps 8", JoinLines(With(Twelve, 3, "ABCDEFGHIJKL"), "\r\n"),
       {"Home BBS", "Springfield", "+1 555 0100", "ABCDEFGH", "Jane Reader", "spool/", "work/", "qwk/", "./qwkzip"}},
      {"300-character name keeps 255", JoinLines(With(Twelve, 0, long_name), "\n"),
       {long_name.substr(0, 255), "Springfield", "+1 555 0100", "HOMEBBS", "Jane Reader", "spool/", "work/", "qwk/",
        "./qwkzip"}},
      {"long reserved line is skipped to its end", JoinLines(With(Twelve, 8, std::string(200, 'r')), "\r\n"),
       TwelveFields},
      {"80-character archiver keeps 79", JoinLines(With(Twelve, 10, std::string(80, 'a')), "\r\n"),
       {"Home BBS", "Springfield", "+1 555 0100", "HOMEBBS", "Jane Reader", "spool/", "work/", "qwk/",
        std::string(79, 'a')}},
      {"eight lines: the archiver is empty",
       JoinLines(std::vector<std::string>(Twelve.begin(), Twelve.begin() + 8), "\r\n"),
       {"Home BBS", "Springfield", "+1 555 0100", "HOMEBBS", "Jane Reader", "spool/", "work/", "qwk/", ""}},
      {"empty file", "", {}},
      {"blanks kept", JoinLines(With(With(Twelve, 0, "  Home BBS "), 4, "Jane Reader \t"), "\r\n"),
       {"  Home BBS ", "Springfield", "+1 555 0100", "HOMEBBS", "Jane Reader \t", "spool/", "work/", "qwk/",
        "./qwkzip"}},
      {"byte 26 ends the file", "Home BBS\r\nSpring\x1a" "field\r\n+1 555 0100\r\n",
       {"Home BBS", "Spring", "", "", "", "", "", "", ""}},
      {"lines after twelve are ignored", JoinLines(Twelve, "\r\n") + "more\r\nlines\r\n", TwelveFields},
      {"empty lines keep their place", JoinLines(With(Twelve, 1, ""), "\r\n"),
       {"Home BBS", "", "+1 555 0100", "HOMEBBS", "Jane Reader", "spool/", "work/", "qwk/", "./qwkzip"}},
      {"bytes 128 to 255 and control bytes are ordinary", JoinLines(With(Twelve, 4, "J\xe4n\x01\xff"), "\r\n"),
       {"Home BBS", "Springfield", "+1 555 0100", "HOMEBBS", "J\xe4n\x01\xff", "spool/", "work/", "qwk/", "./qwkzip"}},
  };
  for (const ConfigCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir dir;
    ResetRunState();
    RunValues.ConfigPath = dir / "HOMEBBS.CFG";
    WriteFileBytes(RunValues.ConfigPath, c.Bytes);
    PlainCapture capture;
    ReadConfig();
    ExpectFields(c.Want);
    EXPECT_EQ(capture.Stderr(), "");
  }
}

TEST(ReadConfig, MessagesPathIsTheWorkDirectoryNeverCut) {
  struct Case {
    std::string WorkDir, MessagesPath;
  } cases[] = {
      {"/var/spool/zt/work/", "/var/spool/zt/work/MESSAGES.DAT"},
      {"", "MESSAGES.DAT"},
      {std::string(100, 'w') + "/", std::string(100, 'w') + "/MESSAGES.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.WorkDir);
    ScratchDir dir;
    ResetRunState();
    RunValues.ConfigPath = dir / "HOMEBBS.CFG";
    WriteFileBytes(RunValues.ConfigPath, JoinLines(With(Twelve, 6, c.WorkDir), "\r\n"));
    ReadConfig();
    EXPECT_EQ(MessagesPath, c.MessagesPath);
  }
}

struct FailureCase {
  const char* Name;
  bool MakeFile;
  bool MakeDirectory;
  OsOp FaultOp;
  int FaultError;  // the errno of the fault; 0: no fault
  int ExitCode;
  std::string StderrStart;  // "@" for the configuration path
};

TEST(ReadConfig, Failures) {
  const FailureCase cases[] = {
      {"missing", false, false, OsOp::Open, 0, 1, "Unable to open CFG file: @\n"},
      {"a directory", false, true, OsOp::Open, 0, 1, "Unable to open CFG file: @: not an ordinary file (DOS error 102)\n"},
      {"cannot be opened", true, false, OsOp::Open, EACCES, 1, "Unable to open CFG file: @\n"},
      {"read error stops the run", true, false, OsOp::Read, EIO, DosReadFault, "Runtime error 30"},
      {"close error stops the run", true, false, OsOp::Close, EBADF, DosInvalidHandle,
       "Runtime error 6"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir dir;
    ResetRunState();
    RunValues.ConfigPath = dir / "HOMEBBS.CFG";
    if (c.MakeFile) WriteFileBytes(RunValues.ConfigPath, JoinLines(Twelve, "\r\n"));
    if (c.MakeDirectory) MakeDirectory(RunValues.ConfigPath);
    if (c.FaultError) {
      OsFault fault;
      fault.Op = c.FaultOp;
      fault.NamePart = "HOMEBBS.CFG";
      fault.Errno = c.FaultError;
      AddOsFault(fault);
    }
    PlainCapture capture;
    int code = ExitCodeOf(ReadConfig);
    ClearOsFaults();
    EXPECT_EQ(code, c.ExitCode);
    std::string start = c.StderrStart;
    if (std::size_t at = start.find('@'); at != std::string::npos) start.replace(at, 1, RunValues.ConfigPath);
    EXPECT_EQ(capture.Stderr().substr(0, start.size()), start) << capture.Stderr();
    if (c.FaultOp != OsOp::Open) {
      EXPECT_NE(capture.Stderr().find(RunValues.ConfigPath), std::string::npos) << "the line names the file";
    }
  }
}

// A file found nowhere: the message names every place it was looked for; a
// file found that will not open names itself.
TEST(ReadConfig, MissingFileNamesThePlacesLookedAt) {
  ScratchDir dir;
  ResetRunState();
  RunValues.ConfigPath = dir / "bin/HOMEBBS.CFG";
  RunValues.ConfigPlaces = RunValues.ConfigPath + ", " + (dir / "xdg/zt/HOMEBBS.CFG") + ", /etc/zt/HOMEBBS.CFG";
  PlainCapture capture;
  EXPECT_EQ(ExitCodeOf(ReadConfig), 1);
  EXPECT_EQ(capture.Stderr(), "Unable to open CFG file: " + RunValues.ConfigPlaces + "\n");
}

}  // namespace
