#pragma once
// DOOR.ID of a QWKE packet: the door's name and version, and the control
// name to which a reader addresses its ADD and DROP requests.
#include <string>

constexpr const char* DoorControlName = "ZT";

// The text of the file, CR LF line ends.
std::string DoorIdText();
// Writes WorkDir + "DOOR.ID"; a failure stops the run.
void WriteDoorId();
