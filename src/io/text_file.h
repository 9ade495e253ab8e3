#pragma once
// The program's own text files (configuration, conference list, CONTROL.DAT).
// Reading: a carriage return, a carriage return and line feed, or a line feed
// alone ends a line; a byte 26 ends the file. Writing: every line ends with
// carriage return and line feed. A file error stops the run (StopOnFileError).
#include <cstddef>
#include <string>
#include <string_view>

#include "os/os_error.h"

// A settings file is read only when it is an ordinary file of at most this
// size (a link to one counts), opened without waiting: a link to /dev/zero
// would be read for ever, a pipe would wait for ever. Reading stops there too.
constexpr std::size_t MaxTextFileBytes = 1u << 20;

struct TextFileReader {
  int Handle = -1;
  std::string Path;
  char Buffer[4096];
  std::size_t Pos = 0;
  std::size_t Count = 0;
  bool Ended = false;  // the data ended (end of file or byte 26)
  int OpenError = 0;   // the DOS error of an open that failed
  OsError OpenFailure;  // the same failure as the file interface gave it
  // A read or close that fails ends the run with OsErrorText (StopRun,
  // exit code 1) instead of the converter's "Runtime error N" line: for the
  // network programs, which show no DOS code.
  bool PlainFailures = false;
  std::size_t Taken = 0;  // bytes read so far
};

// False when the file cannot be opened or is refused (the caller reports it,
// with OpenError, or with OpenFailure where no DOS code is shown).
bool OpenTextFile(TextFileReader& file, std::string_view path, bool plain_failures = false);
// "PATH: why": the failed open as the reader's failure texts give it (with
// the DOS code, or plain).
std::string OpenFailureText(const TextFileReader& file);
// True when no more data can be read.
bool TextFileAtEnd(TextFileReader& file);
// The next line: at most max characters are kept, the rest of a longer line
// is skipped. At the end of the data the result is empty.
std::string ReadTextLine(TextFileReader& file, std::size_t max);
void CloseTextFile(TextFileReader& file);

struct TextFileWriter {
  int Handle = -1;
  std::string Path;
  int CreateError = 0;  // the DOS error of a create that failed
};

// False when the file cannot be created (the caller reports it, with
// CreateError).
bool CreateTextFile(TextFileWriter& file, std::string_view path);
void WriteTextLine(TextFileWriter& file, std::string_view line);
void CloseTextFile(TextFileWriter& file);
