#include "run/run_sequence.h"

#include <string>
#include <vector>

#include "base/paths.h"
#include "base/run_end.h"
#include "base/text.h"
#include "console/console_startup.h"
#include "console/console_text.h"
#include "console/message_box.h"
#include "dos/environment.h"
#include "io/mdosio.h"
#include "run/command_line.h"
#include "run/conference_table.h"
#include "run/config.h"
#include "run/run_paths.h"
#include "run/run_screens.h"
#include "run/run_values.h"

// debug_output is bound to the console's failure output from the start, so
// the retry count and the console follow it here.
void StartUp() {
  ReadRetryCount();
  StartConsole();
}

void RunSequence() {
  PaintInitialScreen();
  std::string tail = ReadCommandTail();
  std::vector<std::string> arguments = CommandWords(tail);
  if (arguments.size() < 2) ShowUsage();
  Direction = UpperCase(arguments[1]);
  bool convert = Contains(Direction, "/IN");
  bool reverse = Contains(Direction, "/OUT");
  if (!convert && !reverse) ShowUsage();
  ConfigPath = ConfigPathFor(SysProgramPath(), arguments[0]);
  CommandTail = UpperCase(tail);
  IndexWanted = Contains(CommandTail, "/INDEX");
  ReadConfig();
  ResetConferences();
  ListPath = ListPathFor(ConfigPath);
  if (FileExists(ListPath)) ReadConferenceList();
  ShowInformationPanel();
  if (convert) ConvertArticles();
  if (reverse) {
    ShowMessage("Sorry, this portion of the program has not yet been completed!");
    EndRun(1);
  }
  GotoXY(1, 25);
}

void ShutDown() { StopConsole(); }
