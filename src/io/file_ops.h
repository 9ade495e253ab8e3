#pragma once
// File operations by handle with retries and one uniform error report line.
// A failed call writes " DOS error [...] on file [...] during [...]" on
// debug_output, pauses three seconds and hands the caller -1; nothing here
// ends the run.
#include <cstdint>
#include <string>
#include <string_view>

#include "os/dos_file.h"

// The operations a report line names, with the names it shows for them.
enum FileOperation : int {
  FileOpOpen,
  FileOpCreate,
  FileOpClose,
  FileOpWrite,
  FileOpSeekRecord,
  FileOpSeek,
  FileOperationCount
};

extern const char* const FileOperationNames[FileOperationCount];

// Attempts of FileOpen, read from RETRY_COUNT at start-up.
extern std::int16_t RetryCount;
// The name of the latest FileOpen, FileCreate or FileDelete, trailing blanks
// and control characters removed; every report line shows it.
extern std::string LastFileName;
// Set by every FileWrite that wrote fewer bytes than asked (or failed).
extern bool ShortWrite;
// Why the latest FileWrite came up short: its DOS error, or DosDiskFull when
// the system took fewer bytes without one; 0 when it was whole.
extern int ShortWriteError;

constexpr int RetryPauseMs = 3000;
constexpr std::int16_t DefaultRetryCount = 5;

// access: 0 read, 1 write, 2 read and write. A handle, or -1.
int FileOpen(std::string_view name, std::uint8_t access);
int FileCreate(std::string_view name);
// The DOS error of the close, 0 when it succeeded; not reported. A failure
// is also the latest error (FileLastError); a success leaves that as it was.
int FileClose(int handle);
void FileWrite(int handle, const void* buffer, std::uint16_t count);
void FileSeek(int handle, std::int32_t offset, DosOrigin origin);
void FileSeekRecord(int handle, std::uint32_t record, std::uint16_t record_size, DosOrigin origin);
// The position after the latest successful seek, from the start of the file.
std::uint32_t FileLastPosition();
// The DOS error code of the latest call, 0 when it succeeded.
int FileLastError();
void FileDelete(std::string_view name);

// After a system call: when it failed, writes the report line for the
// operation and pauses.
void ReportFileError(FileOperation operation);
// The report line for an error code, without line end.
std::string FileErrorLine(int error, std::string_view file_name, FileOperation operation);

// The attempts a RETRY_COUNT text asks for: optional sign, then decimal
// digits or "$" and hexadecimal digits. Anything else, empty, 0 (or no
// variable at all) gives 5; a negative value gives 1 (no retries); a value
// above 32767 gives 32767.
std::int16_t RetryCountFrom(const char* text);
// Reads RETRY_COUNT once at start-up.
void ReadRetryCount();

void ResetFileOpsForTests();
