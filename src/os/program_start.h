#pragma once
// Starting the archiver and waiting for it, as the DOS program did: the
// converter's form of StartAndWait (process_start.h), with DOS codes and the
// DOS status word. The program file is named
// by its path (no shell, no search path: a name without "/" is taken from the
// current directory); its arguments are passed each whole, as given, so
// nothing in a name can become a command and a blank in a path splits
// nothing. Standard input is
// /dev/null; standard output and standard error come through pipes whose
// bytes are handed to the caller as they arrive, until the program ends.
// The program runs in a process group of its own, so that a signal meant
// for this program reaches it once, passed on (see terminal_modes.h), and
// holds the work directory's lock with this program (see dos_file.h).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct DosProgramOutcome {
  // 0 when the program started, else a DOS code: 2 no such file, 5 not
  // executable or no permission, 8 not enough memory, 11 not a program.
  int StartError = 0;
  // The start error when the start failed; otherwise high byte 0 for a
  // normal end with the exit code in the low byte, 1 when SIGINT ended it,
  // 2 for any other signal (the signal's number in the low byte).
  std::uint16_t Status = 0;
};

using DosOutputChunkHandler = void (*)(std::string_view chunk);

// on_error: where standard error goes; null: with standard output.
DosProgramOutcome DosRunProgram(std::string_view path, const std::vector<std::string>& arguments,
                                DosOutputChunkHandler on_output, DosOutputChunkHandler on_error = nullptr);
