#include "packet/control_dat.h"

std::string ControlDatPath;

void WriteControlDat() {}
