#include "os/fault_seam.h"
#include "os/os_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(OsErrorText, SaysOperationPathAndReason) {
  struct Case {
    OsError Error;
    const char* Text;
  } cases[] = {
      {{}, ""},
      {{ENOENT, OsOp::Open, "/spool/comp.os"}, "cannot open /spool/comp.os: no such file or directory"},
      {{ELOOP, OsOp::Open, "/w/.newsrc"}, "cannot open /w/.newsrc: a symbolic link (not followed)"},
      {{EFBIG, OsOp::Read, "x.NNTP"}, "cannot read x.NNTP: too large"},
      {{ENOSPC, OsOp::Write, "MESSAGES.DAT"}, "cannot write MESSAGES.DAT: no space left on device"},
      {{ECONNREFUSED, OsOp::Connect, "news:119"}, "cannot connect to news:119: connection refused"},
      {{EACCES, OsOp::Start, ""}, "cannot start: permission denied"},
  };
  for (const Case& c : cases) EXPECT_EQ(OsErrorText(c.Error), c.Text) << c.Text;
}

TEST(OsErrorText, KeepsAnAbbreviationsCapitals) {
  // "I/O error" must not read "i/O error".
  EXPECT_EQ(OsErrorReason({EIO, OsOp::Read, "f"}), "input/output error");
  EXPECT_FALSE(OsErrorReason({EPERM, OsOp::Remove, "f"}).empty());
}

struct SeamCase {
  const char* Name;
  OsFault Fault;
  // The calls made in turn; the errno each must get.
  std::vector<std::pair<OsCallRecord, int>> Calls;
};

class OsFaultSeam : public ::testing::TestWithParam<SeamCase> {
 protected:
  void TearDown() override { ClearOsFaults(); }
};

TEST_P(OsFaultSeam, HitsExactlyTheAimedCalls) {
  const SeamCase& c = GetParam();
  ClearOsFaults();
  AddOsFault(c.Fault);
  for (const auto& [call, want] : c.Calls)
    EXPECT_EQ(InjectedOsError(call.Op, call.Name), want) << OsOpVerb(call.Op) << " " << call.Name;
  EXPECT_EQ(OsCallCount(), static_cast<long>(c.Calls.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OsFaultSeam,
    ::testing::Values(
        SeamCase{"SecondWriteOnly",
                 {OsOp::Write, false, "", 2, false, ENOSPC},
                 {{{OsOp::Write, "a"}, 0}, {{OsOp::Read, "a"}, 0}, {{OsOp::Write, "b"}, ENOSPC}, {{OsOp::Write, "c"}, 0}}},
        SeamCase{"FromThenOn",
                 {OsOp::Send, false, "", 2, true, EPIPE},
                 {{{OsOp::Send, "h"}, 0}, {{OsOp::Send, "h"}, EPIPE}, {{OsOp::Send, "h"}, EPIPE}}},
        SeamCase{"ByNamePart",
                 {OsOp::Open, false, ".newsrc", 1, false, EACCES},
                 {{{OsOp::Open, "/w/.history"}, 0}, {{OsOp::Open, "/w/.newsrc"}, EACCES}, {{OsOp::Open, "/w/.newsrc"}, 0}}},
        SeamCase{"AnyOp",
                 {OsOp::Open, true, "", 3, false, EIO},
                 {{{OsOp::Open, "a"}, 0}, {{OsOp::Connect, "h"}, 0}, {{OsOp::Start, "zip"}, EIO}}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(OsFaultSeamCounts, ByOperationAndTraced) {
  ClearOsFaults();
  std::vector<OsCallRecord> trace;
  TraceOsCalls(&trace);
  InjectedOsError(OsOp::Open, "x");
  InjectedOsError(OsOp::Read, "x");
  InjectedOsError(OsOp::Read, "x");
  TraceOsCalls(nullptr);
  InjectedOsError(OsOp::Read, "y");
  EXPECT_EQ(OsCallCount(OsOp::Read), 3);
  EXPECT_EQ(OsCallCount(OsOp::Open), 1);
  ASSERT_EQ(trace.size(), 3u);
  EXPECT_EQ(trace[2].Op, OsOp::Read);
  ClearOsFaults();
  EXPECT_EQ(OsCallCount(), 0);
}

}  // namespace
