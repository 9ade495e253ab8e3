#pragma once
// The run-control values, set once in the order of the run sequence.
#include <string>

#include "base/bounded_text.h"

extern BoundedText<79> Direction;  // argument 2, upper-cased
extern std::string ConfigPath;     // path of the configuration file
extern std::string ConfigPlaces;   // where a configuration not found was looked for, ", " between
extern std::string CommandTail;    // the command line after the program name, upper-cased
extern bool IndexWanted;           // CommandTail holds "/INDEX"
extern std::string ListPath;       // path of the conference list file

