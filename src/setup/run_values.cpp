#include "setup/run_values.h"

BoundedText<79> Direction;
std::string ConfigPath;
std::string ConfigPlaces;
std::string CommandTail;
bool IndexWanted = false;
std::string ListPath;
