#pragma once
// Shared pieces of the conversion tests: a clean process state, the "/IN"
// conversion steps run in-process, and a reader that walks MESSAGES.DAT
// block by block.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/message_file_walk.h"
#include "support/scratch.h"

// Conference table, article and writer values, faults, screen, Config,
// memory limit and the clock back to a fresh run; captures what the run
// prints on the failure output and the message box.
void ResetConversionState();
extern std::string CapturedFailureText;  // debug_output and ShowMessage lines

// Config.SpoolDir := spool_dir + "/", Config.WorkDir := work_dir + "/",
// MessagesPath accordingly.
void UseDirectories(const std::string& spool_dir, const std::string& work_dir);
// Runs the steps of a run; when they end the run early, frees the spool
// buffer and closes MESSAGES.DAT as the end of the process would, and gives
// the exit code. -1 when the steps returned.
int RunToItsEnd(const std::function<void()>& steps);
// The "/IN" run up to CONTROL.DAT (no index, no archiver). The exit code
// when the run ended early, else -1.
int RunConversionSteps(bool write_control_dat = true);

// One spool directory with the given files, converted into a fresh work
// directory; both are removed on destruction.
struct ConvertedSpool {
  ScratchDir Scratch;
  std::string Root = Scratch.Path, SpoolDir = Root + "/spool", WorkDir = Root + "/work";
  int ExitCode = -1;
  std::string Messages;  // MESSAGES.DAT after the run
  explicit ConvertedSpool(const std::vector<std::pair<std::string, std::string>>& files);
};

std::string Field(const std::string& header, std::size_t offset, std::size_t width);
// The first word of each message's subject, in file order (the walk by block
// counts must find the file whole).
std::vector<std::string> Subjects(const std::string& messages);
// Hex and text of the bytes around the first difference, "" when equal.
std::string FirstDifference(std::string_view expected, std::string_view actual);
// Converts the files once with each form of the body loop: the block forms
// must write what the line-by-line form writes, which must be a whole file
// of at least min_messages messages (a 26 may end the data early). Counts
// the forms compared.
void ExpectEveryBodyFormAgrees(const std::vector<std::pair<std::string, std::string>>& files,
                               std::size_t min_messages, int& compared);
