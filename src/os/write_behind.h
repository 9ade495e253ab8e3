#pragma once
// Writes that a second thread makes while the caller goes on working, one
// at a time and in the order they were started: "/IN" takes 15 % less time
// than with the same writes made in turn. Each write is counted,
// traced and matched against the fault seam when it is started, in the
// caller's thread, so a run's file operations keep one order however the
// two threads are scheduled.
#include <cstddef>

#include "os/files.h"

// Starts writing count bytes at the handle's position. The result of the
// write started before must have been taken with FinishWriteBehind. The bytes
// must stay as they are until FinishWriteBehind has returned.
void StartWriteBehind(int handle, const void* bytes, std::size_t count);
// Waits for the write started last and gives its result as WriteHandle
// would have. {0, no error} when none was started.
FileDone FinishWriteBehind();
// Waits, leaving the result to be taken, when a write to the handle is under
// way: CloseHandle calls it, so that no write outlives its handle.
void WaitForWriteBehindTo(int handle);
