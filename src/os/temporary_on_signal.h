#pragma once
// A temporary file that an ending signal (SIGHUP, SIGINT, SIGTERM) removes
// before the process ends with exit code 1, for a program that makes a file
// under a temporary name and renames it into place when it is complete.
// Signals that whoever started the program ignored stay ignored.
#include <string_view>

#include "os/os_error.h"

// Installs the handlers (once) and names the file they remove (at most
// 4095 bytes; a longer name is not taken and false comes back).
bool RemoveOnEndingSignal(std::string_view path);
// For helper threads: the ending signals are left to the thread that
// renames, so that holding them there holds them for the whole process.
void KeepEndingSignalsFromThisThread();
// No file to remove any more (after it was deleted or renamed).
void ForgetTemporary();
// Renames the temporary file to its final name with the ending signals held
// back, so that a signal removes the file before the rename or not at all,
// then forgets it.
OsError RenameTemporary(std::string_view to);
