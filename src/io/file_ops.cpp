#include "io/file_ops.h"

#include <charconv>
#include <limits>

#include "base/text.h"
#include "os/clock.h"
#include "os/dos_file.h"
#include "os/environment.h"
#include "io/debug_output.h"

const char* const FileOperationNames[FileOperationCount] = {"OPEN", "CREAT", "CLOSE", "WRITE", "RSEEK", "LSEEK"};

std::int16_t RetryCount = DefaultRetryCount;
std::string LastFileName;
bool ShortWrite = false;
int ShortWriteError = 0;

namespace {

// The results of the latest system call. Error is the last error code that
// the retry decisions look at.
struct CallResult {
  std::int64_t Value = 0;
  int Error = 0;
};
CallResult Last;
std::uint32_t LastPosition = 0;

// A failure is stored with the value -1, so that FileCreate can return Last.Value as it is, for a
// handle and for a failure alike.
void Keep(const DosResult& r) { Last = {r.Error ? -1 : r.Value, r.Error}; }

// Trailing blanks and control characters go; an empty result makes no call.
bool PrepareName(std::string_view name) {
  name = WithoutTrailingControls(name);
  if (name.empty()) return false;
  LastFileName.assign(name);
  return true;
}

void Pause() { Clock.SleepMs(RetryPauseMs); }

std::string CodeText(int error) {
  switch (error) {
    case DosFileNotFound: return "FILE NOT FOUND";
    case DosPathNotFound: return "DIR NOT FOUND";
    case DosAccessDenied: return "ACCESS DENIED";
    // The mask shows the code as an unsigned 16-bit number: -1 would appear as 65535.
    default: return std::to_string(static_cast<unsigned>(error) & 0xFFFFu);
  }
}

// A failed seek leaves LastPosition at the place the last good seek reached.
void KeepPosition(const DosResult& r) {
  Keep(r);
  if (!r.Error) LastPosition = static_cast<std::uint32_t>(r.Value);
}

}  // namespace

std::string FileErrorLine(int error, std::string_view file_name, FileOperation operation) {
  std::string line = " DOS error [";
  line += CodeText(error);
  line += "] on file [";
  line += file_name;
  line += "] during [";
  line += FileOperationNames[operation];
  line += "]";
  return line;
}

// Does nothing after a success, so callers need no test of their own. Last.Error stays set after
// the report, because FileWrite and FileLastError still read it.
void ReportFileError(FileOperation operation) {
  if (Last.Error == 0) return;
  WriteDebugLine(FileErrorLine(Last.Error, LastFileName, operation));
  Last.Value = -1;
  Pause();
}

// A missing file is an ordinary answer and returns at once, with no report or pause. A missing
// directory is reported once and not retried. Other errors use up the attempts: with 5 of them a
// lasting error costs five report lines and 15 seconds of pauses.
int FileOpen(std::string_view name, std::uint8_t access) {
  for (int attempt = 1; attempt <= RetryCount; ++attempt) {
    if (!PrepareName(name)) return -1;
    Keep(DosOpen(LastFileName, access));
    if (Last.Error == 0) return static_cast<int>(Last.Value);
    if (Last.Error == DosFileNotFound) return -1;
    int error = Last.Error;
    ReportFileError(FileOpOpen);
    if (error == DosPathNotFound) return -1;
  }
  return -1;
}

int FileCreate(std::string_view name) {
  if (!PrepareName(name)) return -1;
  Keep(DosCreate(LastFileName));
  ReportFileError(FileOpCreate);
  return static_cast<int>(Last.Value);
}

int FileClose(int handle) {
  // Only a failure is kept: the close after a failed flush leaves its cause.
  int error = DosClose(handle);
  if (error) Last = {-1, error};
  return error;
}

void FileWrite(int handle, const void* buffer, std::uint16_t count) {
  Keep(DosWrite(handle, buffer, count));
  ReportFileError(FileOpWrite);
  // A failed write has the value -1, which no unsigned count equals, so this one comparison
  // catches failures and partial writes. If 300 of 512 bytes are taken without an error, no report
  // line appears and ShortWriteError becomes DosDiskFull; callers learn of it only from these two
  // variables.
  ShortWrite = Last.Value != count;
  ShortWriteError = !ShortWrite ? 0 : Last.Error ? Last.Error : DosDiskFull;
}

void FileSeek(int handle, std::int32_t offset, DosOrigin origin) {
  KeepPosition(DosSeek(handle, offset, origin));
  ReportFileError(FileOpSeek);
}

// Record 70000 of 65000 bytes lies at 4550000000, beyond what 32 bits can hold.
void FileSeekRecord(int handle, std::uint32_t record, std::uint16_t record_size, DosOrigin origin) {
  // The product is kept whole: a 32-bit product would wrap to a wrong place.
  std::int64_t offset = static_cast<std::int64_t>(record) * record_size;
  KeepPosition(DosSeek(handle, offset, origin));
  ReportFileError(FileOpSeekRecord);
}

std::uint32_t FileLastPosition() { return LastPosition; }

int FileLastError() { return Last.Error; }

// The result of the delete is dropped, so FileLastError still tells of the call before it.
void FileDelete(std::string_view name) {
  if (!PrepareName(name)) return;
  DosDelete(LastFileName);
}

std::int16_t RetryCountFrom(const char* text) {
  if (!text) return DefaultRetryCount;
  std::string_view s(text);
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  }
  constexpr std::uint64_t Ceiling = std::numeric_limits<std::int16_t>::max();
  std::uint64_t value = 0;
  // Unsigned: no second sign; a value past 64 bits is only "above 32767".
  auto [stop, error] = std::from_chars(s.data() + i, s.data() + s.size(), value, base);
  if (stop != s.data() + s.size() || (error != std::errc() && error != std::errc::result_out_of_range))
    return DefaultRetryCount;
  if (error == std::errc::result_out_of_range) value = Ceiling + 1;
  if (value == 0) return DefaultRetryCount;
  if (negative) return 1;
  return static_cast<std::int16_t>(value > Ceiling ? Ceiling : value);
}

void ReadRetryCount() {
  std::optional<std::string> text = EnvironmentValue("RETRY_COUNT");
  RetryCount = RetryCountFrom(text ? text->c_str() : nullptr);
}

void ResetFileOpsForTests() {
  RetryCount = DefaultRetryCount;
  LastFileName.clear();
  ShortWrite = false;
  ShortWriteError = 0;
  Last = {};
  LastPosition = 0;
}
