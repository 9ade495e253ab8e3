#pragma once
// CONTROL.DAT: the packet's issuing system, owner, time of making and the
// list of its conferences.
#include <string>

// The path CONTROL.DAT was written under (WorkDir + "CONTROL.DAT").
extern std::string ControlDatPath;

void WriteControlDat();
