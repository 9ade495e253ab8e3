#include "run/run_sequence.h"

#include <string>
#include <vector>

#include "base/paths.h"
#include "io/file_queries.h"
#include "base/run_end.h"
#include "base/text.h"
#include "console/console_startup.h"
#include "console/console_text.h"
#include "console/message_box.h"
#include "os/environment.h"
#include "io/file_ops.h"
#include "run/command_line.h"
#include "run/convert_replies.h"
#include "setup/conference_table.h"
#include "setup/config.h"
#include "setup/config_paths.h"
#include "run/run_screens.h"
#include "setup/run_values.h"

namespace {

// The steps of the run; a condition they stop on comes back to RunSequence
// with its message unshown.
void Sequence() {
  PaintInitialScreen();
  std::string tail = ReadCommandTail();
  std::vector<std::string> arguments = CommandWords(tail);
  if (arguments.size() < 2) ShowUsage();
  RunValues.Direction = UpperCase(arguments[1]);
  bool convert = Contains(RunValues.Direction, "/IN");
  bool reverse = Contains(RunValues.Direction, "/OUT");
  if (!convert && !reverse) ShowUsage();
  ConfigLookup config = FindConfig(OwnProgramPath(), arguments[0]);
  RunValues.ConfigPath = config.Path;
  if (!config.Found) RunValues.ConfigPlaces = JoinedPlaces(config);
  RunValues.CommandTail = UpperCase(tail);
  RunValues.IndexWanted = Contains(RunValues.CommandTail, "/INDEX");
  ReadConfig();
  ResetConferences();
  RunValues.ListPath = ListPathFor(RunValues.ConfigPath);
  if (FileExists(RunValues.ListPath)) ReadConferenceList();
  ShowInformationPanel();
  // Replies first: they answer the packet the reader holds, which the
  // conversion would replace.
  if (reverse) ConvertReplies();
  if (convert) ConvertArticles();
  GotoXY(1, 25);
}
}  // namespace

void StartUp() {
  ReadRetryCount();
  StartConsole();
}

void RunSequence() {
  try {
    Sequence();
  } catch (RunEnded& end) {
    // Only the run draws the box: the steps below end with their message.
    if (!end.Unshown.empty()) ShowMessage(end.Unshown);
    end.Unshown.clear();
    throw;
  }
}

void ShutDown() {
  StopConsole();
  UnlockDirectory();
}
