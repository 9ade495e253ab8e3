#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "os/program_start.h"
#include "support/scratch.h"
#include "support/shell_run.h"

namespace {

const std::string WindowProgram = ZT_HELPER_DIR "/window_program";

std::string Collected;
void Collect(std::string_view chunk) { Collected += chunk; }

DosProgramOutcome RunHelper(const std::string& path, const std::vector<std::string>& arguments) {
  Collected.clear();
  return DosRunProgram(path, arguments, Collect);
}

}  // namespace

TEST(ProgramStart, StatusTellsHowTheProgramEnded) {
  struct Case {
    const char* CommandLine;
    std::uint16_t Status;
  } cases[] = {
      {"exit=0", 0},         {"exit=7", 7},           {"exit=255", 255},
      {"raise=INT", 0x0102}, {"raise=TERM", 0x020F},
  };
  for (const Case& c : cases) {
    DosProgramOutcome outcome = RunHelper(WindowProgram, {c.CommandLine});
    EXPECT_EQ(outcome.StartError, 0) << c.CommandLine;
    EXPECT_EQ(outcome.Status, c.Status) << c.CommandLine;
  }
}

void NoteSignal(int) {}

TEST(ProgramStart, ChildGetsDefaultSignalsAndNoMaskButKeepsIgnoredOnes) {
  // As the terminal code sets itself up: handlers for the ending signals and
  // a signal blocked for a moment; SIGHUP ignored as under nohup.
  struct sigaction handler {}, ignore {}, old_int {}, old_hup {};
  handler.sa_handler = NoteSignal;
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &handler, &old_int);
  sigaction(SIGHUP, &ignore, &old_hup);
  sigset_t term, old_mask;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  sigprocmask(SIG_BLOCK, &term, &old_mask);

  DosProgramOutcome by_int = RunHelper(WindowProgram, {"raise=INT", "exit=9"});
  DosProgramOutcome by_term = RunHelper(WindowProgram, {"raise=TERM", "exit=9"});
  DosProgramOutcome by_hup = RunHelper(WindowProgram, {"raise=HUP", "exit=9"});

  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  sigaction(SIGHUP, &old_hup, nullptr);
  sigaction(SIGINT, &old_int, nullptr);
  EXPECT_EQ(by_int.Status, 0x0102);
  EXPECT_EQ(by_term.Status, 0x020F);
  EXPECT_EQ(by_hup.Status, 9);
}

TEST(ProgramStart, OutputOfBothStreamsArrivesInOrderAndInputIsEmpty) {
  DosProgramOutcome outcome = RunHelper(WindowProgram, {"stdin", "stderr=oops", "lines=2", "exit=1"});
  EXPECT_EQ(outcome.Status, 1);
  EXPECT_EQ(Collected, "stdin gave 0\noops\nline 1\nline 2\n");
}

TEST(ProgramStart, EachArgumentIsPassedWhole) {
  // No shell: quotes, semicolons and $ stay in the arguments, and a blank
  // splits none of them.
  RunHelper(WindowProgram, {"argc", "exit=4", ";touch\"x\" $HOME", "a b  c"});
  EXPECT_EQ(Collected, "argc=5\n");
  std::string long_word(300, 'w');
  RunHelper(WindowProgram, {"longest", long_word + " " + long_word});
  EXPECT_EQ(Collected, "longest=601\n");
}

TEST(ProgramStart, StartErrorsAsDosCodes) {
  ScratchDir tree;
  WriteFileBytes(tree / "plain.txt", "not executable\n");
  WriteFileBytes(tree / "garbage", std::string(64, '\x7f'));
  std::filesystem::permissions(tree / "garbage", std::filesystem::perms::owner_all);
  std::filesystem::create_directory(tree / "dir");
  std::filesystem::create_symlink(WindowProgram, tree / "here");
  WorkingDirectory in_tree(tree.Path);
  struct Case {
    std::string Path;
    int StartError;
  } cases[] = {
      {"", 2},
      {(tree / "missing"), 2},
      {(tree / "missing-dir/prog"), 2},
      {"sh", 2},  // no search path
      {(tree / "plain.txt"), 5},
      {(tree / "dir"), 5},
      {(tree / "garbage"), 11},
      {"here", 0},  // a name without "/" is taken from the current directory
  };
  for (const Case& c : cases) {
    DosProgramOutcome outcome = RunHelper(c.Path, {"exit=3"});
    EXPECT_EQ(outcome.StartError, c.StartError) << c.Path;
    EXPECT_EQ(outcome.Status, c.StartError ? c.StartError : 3) << c.Path;
    if (c.StartError) {
      EXPECT_EQ(Collected, "") << c.Path;
    }
  }
}

TEST(ProgramStart, EndsWhenTheProgramEndsThoughItsBackgroundChildHoldsThePipe) {
  ScratchDir tree;
  std::string pid_file = tree / "pid";
  WriteFileBytes(tree / "script", "sleep 30 &\necho $! >" + ShellQuote(pid_file) + "\necho started\n");
  DosProgramOutcome outcome = RunHelper("/bin/sh", {tree / "script"});
  EXPECT_EQ(outcome.Status, 0);
  EXPECT_EQ(Collected, "started\n");
  pid_t sleeper = std::stoi(ReadFileBytes(pid_file));
  EXPECT_EQ(::kill(sleeper, 0), 0) << "returned only after the background child ended";
  ::kill(sleeper, SIGKILL);
}
