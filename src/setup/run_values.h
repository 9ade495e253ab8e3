#pragma once
// The run-control values, set once in the order of the run sequence.
#include <string>

#include "base/bounded_text.h"

struct RunValuesRecord {
  BoundedText<79> Direction;  // argument 2, upper-cased
  std::string ConfigPath;     // path of the configuration file
  std::string ConfigPlaces;   // where a configuration not found was looked for, ", " between
  std::string CommandTail;    // the command line after the program name, upper-cased
  bool IndexWanted = false;   // CommandTail holds "/INDEX"
  std::string ListPath;       // path of the conference list file
  // Set by qwkfetch, qwkpost and qwksync: the shared readers of the
  // settings files report a file that fails with the system's reason, never
  // a DOS code, which only zt shows.
  bool PlainFileFailures = false;
};

// One per process, as the DOS program kept them: every step of the run reads
// them, and a run is one process.
extern RunValuesRecord RunValues;

// Back to the values before a run: for a test that runs the sequence again.
void ResetRunValues();
