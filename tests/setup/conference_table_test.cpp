#include <gtest/gtest.h>

#include <cerrno>

#include <string>
#include <vector>

#include "os/fault_seam.h"
#include "os/dos_file.h"
#include "setup/conference_table.h"
#include "setup/run_values.h"
#include "support/in_process_run.h"
#include "support/scratch.h"

namespace {

// The steps share one table, so each Number and Highest depends on the steps before it. The name
// ending in "different" matches name70 in its first 60 characters and gets the same 4, while the
// 59-character prefix is a name of its own and gets 5.
TEST(ConferenceTable, FindOrAdd) {
  std::string name70(70, 'g');
  struct Step {
    std::string Name;
    int Number;
    int Highest;
  } steps[] = {
      {"electronic.mail", 0, 0},
      {"comp.os.msdos", 1, 1},
      {"rec.pets", 2, 2},
      {"comp.os.msdos", 1, 2},
      {"Comp.Os.Msdos", 3, 3},
      {name70, 4, 4},
      {name70, 4, 4},
      {name70.substr(0, 60) + "different", 4, 4},
      {name70.substr(0, 59), 5, 5},
      {"electronic.mail", 0, 5},
  };
  ResetConferences();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.Name);
    EXPECT_EQ(FindOrAddConference(s.Name), s.Number);
    EXPECT_EQ(ConferenceTable.HighestNumber, s.Highest);
  }
  EXPECT_EQ(ConferenceTable.Names[4].View(), name70.substr(0, 60));
  EXPECT_EQ(ConferenceTable.Names[3], "Comp.Os.Msdos");
}

// Entry 0 holds electronic.mail, yet it counts as not listed, because the search begins at entry
// 1. The 75 x's match the filed 60 because only the first 60 characters count; 59 x's do not
// match.
TEST(ConferenceTable, IsListedSearchesEntriesFromOne) {
  ResetConferences();
  EXPECT_FALSE(IsListedConference("electronic.mail"));
  EXPECT_FALSE(IsListedConference("comp.a"));
  FindOrAddConference("comp.a");
  FindOrAddConference(std::string(60, 'x'));
  struct Case {
    std::string Name;
    bool Listed;
  } cases[] = {{"comp.a", true},
               {"COMP.A", false},
               {"comp.a ", false},
               {"electronic.mail", false},
               {std::string(75, 'x'), true},
               {std::string(59, 'x'), false}};
  for (const Case& c : cases) EXPECT_EQ(IsListedConference(c.Name), c.Listed) << c.Name;
}

TEST(ConferenceTable, FullTableFilesNewNamesUnderZero) {
  ResetConferences();
  // Entry 0 is taken, so 500 groups get the numbers 1 to 500. ASSERT ends the test at the first
  // wrong number, since the checks below need a full table.
  for (int n = 1; n <= MaxConferenceNumber; ++n) ASSERT_EQ(FindOrAddConference("group." + std::to_string(n)), n);
  EXPECT_EQ(ConferenceTable.HighestNumber, 500);
  EXPECT_EQ(FindOrAddConference("one.too.many"), 0);
  EXPECT_EQ(FindOrAddConference("another.one"), 0);
  EXPECT_EQ(ConferenceTable.HighestNumber, 500);
  EXPECT_EQ(FindOrAddConference("group.500"), 500);
  EXPECT_EQ(FindOrAddConference("group.1"), 1);
  // The 0 returned above is also the number of electronic.mail, so these two checks show that the
  // refused name was neither added nor written over entry 0.
  EXPECT_FALSE(IsListedConference("one.too.many"));
  EXPECT_EQ(ConferenceTable.Names[0], "electronic.mail");
}

TEST(ConferenceTable, ResetForgetsEveryEntryButMail) {
  ResetConferences();
  FindOrAddConference("comp.sys.mac.z");
  ResetConferences();
  EXPECT_FALSE(IsListedConference("comp.sys.mac.z"));
  EXPECT_EQ(FindOrAddConference("rec.x"), 1);
  EXPECT_EQ(FindOrAddConference("comp.sys.mac.z"), 2);
  EXPECT_EQ(FindOrAddConference("electronic.mail"), 0);
}

TEST(ConferenceTable, CountChangedOutsideTheLookups) {
  ResetConferences();
  for (const char* name : {"a.one", "a.two", "a.three", "a.four"}) FindOrAddConference(name);
  ConferenceTable.HighestNumber = 2;  // entries 3 and 4 forgotten
  // The text of a.four is still in entry 4, but the count is 2, so a lookup that trusted its index
  // alone would find it.
  EXPECT_FALSE(IsListedConference("a.four"));
  EXPECT_EQ(FindOrAddConference("a.four"), 3);
  EXPECT_EQ(FindOrAddConference("a.two"), 2);
  ConferenceTable.Names[4] = "b.five";  // an entry added by hand
  ConferenceTable.HighestNumber = 4;
  EXPECT_TRUE(IsListedConference("b.five"));
  EXPECT_EQ(FindOrAddConference("b.five"), 4);
  // a.four took over entry 3 above, so a.three is a new name again and follows the 4 set by hand.
  EXPECT_EQ(FindOrAddConference("a.three"), 5);
}

struct ListCase {
  const char* Name;
  std::string Bytes;
  std::vector<std::string> Names;  // entries 1 to HighestNumber
};

TEST(ReadConferenceList, NamesInFileOrder) {
  std::string long_line = std::string(250, ' ') + std::string(20, 'z');
  const ListCase cases[] = {
      {"three groups, one twice, blank lines skipped", "comp.a\r\n\r\nrec.b\r\n \t \r\ncomp.a\r\nsci.c\r\n",
       {"comp.a", "rec.b", "sci.c"}},
      {"LF and CR line ends", "comp.a\nrec.b\rsci.c\n", {"comp.a", "rec.b", "sci.c"}},
      {"blanks and tabs around names trimmed", "  comp.a\t\r\n\tcomp.a \r\n", {"comp.a"}},
      {"electronic.mail adds nothing", "electronic.mail\r\ncomp.a\r\n", {"comp.a"}},
      {"letter case counts", "Comp.A\r\ncomp.a\r\n", {"Comp.A", "comp.a"}},
      {"name cut to 60", std::string(70, 'n') + "\r\n" + std::string(61, 'n') + "\r\n", {std::string(60, 'n')}},
      {"line read up to 255 characters", long_line + "\r\nnext\r\n", {std::string(5, 'z'), "next"}},
      {"byte 26 ends the file", "comp.a\r\n\x1arec.b\r\n", {"comp.a"}},
      {"last line without line end", "comp.a\r\nrec.b", {"comp.a", "rec.b"}},
      {"empty file", "", {}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir dir;
    ResetRunState();
    RunValues.ListPath = dir / "HOMEBBS.LST";
    WriteFileBytes(RunValues.ListPath, c.Bytes);
    ReadConferenceList();
    ASSERT_EQ(ConferenceTable.HighestNumber, static_cast<int>(c.Names.size()));
    for (std::size_t i = 0; i < c.Names.size(); ++i) EXPECT_EQ(ConferenceTable.Names[i + 1].View(), c.Names[i]);
    EXPECT_EQ(ConferenceTable.Names[0], "electronic.mail");
  }
}

TEST(ReadConferenceList, Failures) {
  struct Case {
    const char* Name;
    OsOp Op;
    int Errno;  // the failure the fault gives
    int Error;  // its DOS code, as the run reports it
    int ExitCode;
    bool MessageBox;
  } cases[] = {
      {"cannot be opened", OsOp::Open, EACCES, DosAccessDenied, 1, true},
      {"read error stops the run", OsOp::Read, EIO, DosReadFault, DosReadFault, false},
      {"close error stops the run", OsOp::Close, EBADF, DosInvalidHandle, DosInvalidHandle, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir dir;
    ResetRunState();
    RunValues.ListPath = dir / "HOMEBBS.LST";
    WriteFileBytes(RunValues.ListPath, "comp.a\r\n");
    OsFault fault;
    fault.Op = c.Op;
    fault.NamePart = ".LST";
    fault.Errno = c.Errno;
    AddOsFault(fault);
    PlainCapture capture;
    int code = ExitCodeOf(ReadConferenceList);
    ClearOsFaults();
    EXPECT_EQ(code, c.ExitCode);
    if (c.MessageBox) {
      EXPECT_EQ(capture.Stderr(),
                "Unable to open/read conflist file: " + RunValues.ListPath + ": access denied (DOS error 5)\n");
    } else {
      EXPECT_EQ(capture.Stderr().rfind("Runtime error " + std::to_string(c.Error), 0), 0u) << capture.Stderr();
      EXPECT_NE(capture.Stderr().find(RunValues.ListPath), std::string::npos);
    }
  }
}

}  // namespace
