// The one program starter: where each output stream goes, whether a bare
// name is searched for, what the program's process group is, and which
// descriptors it holds. The shell is the program, for what it can tell of
// itself through /proc.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "os/process_start.h"
#include "support/scratch.h"

namespace {

ProcessStart Shell(const std::string& script) {
  ProcessStart start;
  start.Arguments = {"/bin/sh", "-c", script};
  start.Output = OutputSink::Kept;
  start.Error = OutputSink::Kept;
  return start;
}

std::string Handed;
void TakeChunk(std::string_view chunk) { Handed += chunk; }

}  // namespace

TEST(ProcessStart, EachOutputGoesToItsSink) {
  struct Case {
    const char* Name;
    OutputSink Output, Error;
    const char* Kept;
    const char* KeptError;
    const char* Handed;
  } cases[] = {
      {"both kept", OutputSink::Kept, OutputSink::Kept, "one\ntwo\n", "oops\n", ""},
      {"error with output, in order", OutputSink::Kept, OutputSink::WithOutput, "one\noops\ntwo\n", "", ""},
      {"output handed, error kept", OutputSink::Handed, OutputSink::Kept, "", "oops\n", "one\ntwo\n"},
      {"both handed to one handler", OutputSink::Handed, OutputSink::WithOutput, "", "", "one\noops\ntwo\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ProcessStart start = Shell("echo one; echo oops >&2; echo two; exit 3");
    start.Output = c.Output;
    start.Error = c.Error;
    start.OnOutput = TakeChunk;
    Handed.clear();
    ProcessEnd end = StartAndWait(start);
    EXPECT_EQ(end.Failure.Errno, 0);
    EXPECT_EQ(end.ExitCode, 3);
    EXPECT_EQ(end.Output, c.Kept);
    EXPECT_EQ(end.Error, c.KeptError);
    EXPECT_EQ(Handed, c.Handed);
  }
}

TEST(ProcessStart, BareNameIsSearchedForOnlyWhenAsked) {
  ScratchDir empty;  // the current directory holds no "sh"
  std::string was = std::filesystem::current_path();
  std::filesystem::current_path(empty.Path);
  ProcessStart start = Shell("exit 0");
  start.Arguments[0] = "sh";
  ProcessEnd unsearched = StartAndWait(start);
  start.SearchPath = true;
  ProcessEnd searched = StartAndWait(start);
  start.Arguments[0] = "no-such-program-anywhere";
  ProcessEnd missing = StartAndWait(start);
  std::filesystem::current_path(was);
  EXPECT_EQ(unsearched.Failure.Errno, ENOENT);
  EXPECT_EQ(searched.Failure.Errno, 0);
  EXPECT_EQ(searched.ExitCode, 0);
  EXPECT_EQ(missing.Failure.Errno, ENOENT);
}

TEST(ProcessStart, OwnGroupOnlyWhenAsked) {
  for (bool own : {false, true}) {
    SCOPED_TRACE(own ? "own group" : "our group");
    ProcessStart start = Shell("set -- $(cat /proc/$$/stat); echo $1 $5");
    start.OwnGroup = own;
    ProcessEnd end = StartAndWait(start);
    std::string pid = end.Output.substr(0, end.Output.find(' '));
    std::string group = end.Output.substr(pid.size() + 1, end.Output.size() - pid.size() - 2);
    if (own) EXPECT_EQ(group, pid);
    else EXPECT_EQ(group, std::to_string(::getpgrp()));
  }
}

TEST(ProcessStart, OnlyTheLockIsHandedOnAndTheVariableNamesIt) {
  ScratchDir dir;
  std::string lock_path = dir / "lock";
  // Neither descriptor is close-on-exec: the starter alone decides.
  // Both above 3, so that the program's 3 can only be the handed lock.
  int opened = ::open(lock_path.c_str(), O_RDWR | O_CREAT, 0600);
  int lock = ::fcntl(opened, F_DUPFD, 20);
  int stray = ::fcntl(opened, F_DUPFD, 30);
  ::close(opened);
  ASSERT_GE(lock, 0);
  ASSERT_GE(stray, 0);
  std::string script = "readlink /proc/$$/fd/3; for fd in 4 " + std::to_string(stray) + " " + std::to_string(lock) +
                       "; do [ -e /proc/$$/fd/$fd ] && echo open $fd; done; echo \"$LOCK_FD\"";
  for (bool handed : {false, true}) {
    SCOPED_TRACE(handed ? "lock handed on" : "no lock");
    ProcessStart start = Shell(script);
    if (handed) {
      start.Lock = lock;
      start.Environment = {"LOCK_FD=" + std::to_string(HandedLockDescriptor)};
    }
    ProcessEnd end = StartAndWait(start);
    EXPECT_EQ(end.Output, handed ? lock_path + "\n3\n" : "\n") << end.Error;
  }
  ::close(lock);
  ::close(stray);
}
