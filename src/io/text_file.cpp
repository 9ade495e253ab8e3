#include "io/text_file.h"

#include <algorithm>

#include "base/run_end.h"
#include "os/dos_file.h"
#include "io/file_error_stop.h"

namespace {
constexpr char EndOfFileMark = 26;

[[noreturn]] void StopOnReaderFailure(const TextFileReader& f, const OsError& error, std::string_view what) {
  if (f.PlainFailures) StopRun(OsErrorText(error));
  StopOnFileError(DosErrorOf(error), what, f.Path);
}

// Makes sure an unread byte is in the buffer; false at the end of the data.
bool Fill(TextFileReader& f) {
  if (f.Ended) return false;
  if (f.Pos < f.Count) return true;
  std::size_t room = std::min(sizeof f.Buffer, MaxTextFileBytes - f.Taken);
  FileDone r = room ? ReadHandle(f.Handle, f.Buffer, room) : FileDone{};
  if (r.Error) StopOnReaderFailure(f, r.Error, "reading");
  f.Pos = 0;
  f.Count = static_cast<std::size_t>(r.Bytes);
  f.Taken += f.Count;
  if (f.Count == 0) f.Ended = true;
  return !f.Ended;
}

bool Peek(TextFileReader& f, char& c) {
  if (!Fill(f)) return false;
  c = f.Buffer[f.Pos];
  if (c == EndOfFileMark) {
    f.Ended = true;
    return false;
  }
  return true;
}
}  // namespace

bool OpenTextFile(TextFileReader& file, std::string_view path, bool plain_failures) {
  file.Path = path;
  file.PlainFailures = plain_failures;
  FileOpened opened = OpenHandle(path, DosOrdinaryOptions(Links::Follow, MaxTextFileBytes));
  file.Handle = opened.Handle;
  file.Pos = file.Count = file.Taken = 0;
  file.Ended = false;
  file.OpenFailure = opened.Error;
  file.OpenError = DosOrdinaryOpenError(opened.Error, Links::Follow);
  return !opened.Error;
}

std::string OpenFailureText(const TextFileReader& file) {
  if (file.PlainFailures) return file.Path + ": " + OsErrorReason(file.OpenFailure);
  return PathAndReason(file.Path, file.OpenError);
}

// May read from the file to find out. Ask before ReadTextLine, whose empty result can also be a
// blank line.
bool TextFileAtEnd(TextFileReader& file) {
  char c;
  return !Peek(file, c);
}

std::string ReadTextLine(TextFileReader& file, std::size_t max) {
  std::string line;
  char c;
  while (Peek(file, c)) {
    ++file.Pos;
    if (c == '\n') break;
    if (c == '\r') {
      char next;
      // Peek refills the buffer if needed, so a carriage return and line feed split between two
      // reads still end one line, not two.
      if (Peek(file, next) && next == '\n') ++file.Pos;
      break;
    }
    // Characters past max are still consumed: with max 3, "ABCDE" gives "ABC" and the next call
    // starts on the following line.
    if (line.size() < max) line += c;
  }
  return line;
}

void CloseTextFile(TextFileReader& file) {
  if (file.Handle < 0) return;
  OsError error = CloseHandle(file.Handle);
  file.Handle = -1;
  if (error) StopOnReaderFailure(file, error, "closing");
}

bool CreateTextFile(TextFileWriter& file, std::string_view path) {
  file.Path = path;
  DosResult r = DosCreate(path);
  file.Handle = static_cast<int>(r.Value);
  file.CreateError = r.Error;
  return r.Error == DosOk;
}

void WriteTextLine(TextFileWriter& file, std::string_view line) {
  std::string out(line);
  out += "\r\n";
  DosResult r = DosWrite(file.Handle, out.data(), out.size());
  if (r.Error) StopOnFileError(r.Error, "writing", file.Path);
  // A partial write without an error code is treated as a full disk.
  if (r.Value != static_cast<std::int64_t>(out.size())) StopOnFileError(DosDiskFull, "writing", file.Path);
}

void CloseTextFile(TextFileWriter& file) {
  if (file.Handle < 0) return;
  int error = DosClose(file.Handle);
  file.Handle = -1;
  if (error) StopOnFileError(error, "closing", file.Path);
}
