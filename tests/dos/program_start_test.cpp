#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "dos/program_start.h"
#include "support/temp_tree.h"

namespace {

const std::string WindowProgram = ZT_HELPER_DIR "/window_program";

std::string Collected;
void Collect(std::string_view chunk) { Collected += chunk; }

SysProgramOutcome RunHelper(const std::string& path, const std::string& command_line) {
  Collected.clear();
  return SysRunProgram(path, command_line, Collect);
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
    SysProgramOutcome outcome = RunHelper(WindowProgram, c.CommandLine);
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

  SysProgramOutcome by_int = RunHelper(WindowProgram, "raise=INT exit=9");
  SysProgramOutcome by_term = RunHelper(WindowProgram, "raise=TERM exit=9");
  SysProgramOutcome by_hup = RunHelper(WindowProgram, "raise=HUP exit=9");

  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  sigaction(SIGHUP, &old_hup, nullptr);
  sigaction(SIGINT, &old_int, nullptr);
  EXPECT_EQ(by_int.Status, 0x0102);
  EXPECT_EQ(by_term.Status, 0x020F);
  EXPECT_EQ(by_hup.Status, 9);
}

TEST(ProgramStart, OutputOfBothStreamsArrivesInOrderAndInputIsEmpty) {
  SysProgramOutcome outcome = RunHelper(WindowProgram, "stdin stderr=oops lines=2 exit=1");
  EXPECT_EQ(outcome.Status, 1);
  EXPECT_EQ(Collected, "stdin gave 0\noops\nline 1\nline 2\n");
}

TEST(ProgramStart, ArgumentsAreTheWordsOfTheCommandLine) {
  // No shell: quotes, semicolons and $ stay in the words.
  RunHelper(WindowProgram, "  argc   exit=4 ;touch\"x\" $HOME  ");
  // Four words, argc, exit=4, ;touch"x" and $HOME, plus the program name make 5; runs of spaces
  // add no empty words.
  EXPECT_EQ(Collected, "argc=5\n");
  std::string long_word(300, 'w');
  RunHelper(WindowProgram, "longest " + long_word);
  EXPECT_EQ(Collected, "longest=300\n");
}

TEST(ProgramStart, StartErrorsAsDosCodes) {
  TempTree tree;
  WriteFileText(tree.Path("plain.txt"), "not executable\n");
  WriteFileText(tree.Path("garbage"), std::string(64, '\x7f'));
  std::filesystem::permissions(tree.Path("garbage"), std::filesystem::perms::owner_all);
  std::filesystem::create_directory(tree.Path("dir"));
  std::filesystem::create_symlink(WindowProgram, tree.Path("here"));
  WorkingDirectory in_tree(tree.Root);
  struct Case {
    std::string Path;
    int StartError;
  } cases[] = {
      {"", 2},
      {tree.Path("missing"), 2},
      {tree.Path("missing-dir/prog"), 2},
      {"sh", 2},  // no search path
      {tree.Path("plain.txt"), 5},
      {tree.Path("dir"), 5},
      {tree.Path("garbage"), 11},
      {"here", 0},  // a name without "/" is taken from the current directory
  };
  for (const Case& c : cases) {
    SysProgramOutcome outcome = RunHelper(c.Path, "exit=3");
    EXPECT_EQ(outcome.StartError, c.StartError) << c.Path;
    EXPECT_EQ(outcome.Status, c.StartError ? c.StartError : 3) << c.Path;
    if (c.StartError) {
      EXPECT_EQ(Collected, "") << c.Path;
    }
  }
}

TEST(ProgramStart, EndsWhenTheProgramEndsThoughItsBackgroundChildHoldsThePipe) {
  TempTree tree;
  std::string pid_file = tree.Path("pid");
  WriteFileText(tree.Path("script"), "sleep 30 &\necho $! >" + ShellQuote(pid_file) + "\necho started\n");
  SysProgramOutcome outcome = RunHelper("/bin/sh", tree.Path("script"));
  EXPECT_EQ(outcome.Status, 0);
  EXPECT_EQ(Collected, "started\n");
  pid_t sleeper = std::stoi(ReadFileText(pid_file));
  EXPECT_EQ(::kill(sleeper, 0), 0) << "returned only after the background child ended";
  ::kill(sleeper, SIGKILL);
}
