#pragma once
// The fresh start of a "/IN" run: the work files that an unfinished run left
// (MESSAGES.DAT, CONTROL.DAT, PERSONAL.NDX and the conference indexes NNN.NDX,
// names matched as DOS matches them) are deleted before anything is written,
// so that no packet holds a message twice or an index of another run.
#include <string_view>

// True for the name (without directory) of a work file that a run writes.
bool IsRunWorkFileName(std::string_view name);
// Deletes the leftovers in the work directory and shows one line with their
// number when there were any; returns it. A deletion that fails stops the
// run with the file's name and the reason (exit code 1).
int RemoveLeftoverWorkFiles();
