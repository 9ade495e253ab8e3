#pragma once
// The configuration: twelve lines in a fixed order, read once before anything
// is converted and not changed afterwards.
#include <string>

#include "base/bounded_text.h"

struct ConfigRecord {
  BoundedText<255> BbsName;
  BoundedText<255> BbsCity;
  BoundedText<25> BbsPhone;
  BoundedText<8> BbsId;
  BoundedText<255> UserName;
  BoundedText<255> SpoolDir;
  BoundedText<255> WorkDir;
  BoundedText<255> OutputDir;
  BoundedText<79> ArchiverPath;
};

// One per process, as the DOS program read its configuration once a run and
// every step reads it.
extern ConfigRecord Config;
// WorkDir followed by "MESSAGES.DAT" (not cut: a cut path names a wrong file).
extern std::string MessagesPath;
// Both as before any configuration was read: for a test that reads another.
void ResetConfig();

// Reads the file named by ConfigPath into Config and forms MessagesPath.
// A file that cannot be opened ends the run (exit code 1) after the message
// "Unable to open CFG file: " and the path (ConfigPlaces instead, when it
// names the places a file not found was looked for); read and close errors
// stop it.
void ReadConfig();
