#include "os/dos_file.h"

#include <cerrno>
#include <sys/stat.h>

#include "os/temporary_file.h"
#include "os/whole_file.h"

namespace {
DosResult Opened(const FileOpened& opened) {
  if (opened.Error) return {-1, DosErrorOf(opened.Error)};
  return {opened.Handle, DosOk};
}

int Code(const OsError& error) { return error ? DosErrorOf(error) : DosOk; }
}  // namespace

DosResult DosOpen(std::string_view name, int access) {
  FileOptions o;
  o.Access = access == DosReadOnly ? FileAccess::Read : access == DosWriteOnly ? FileAccess::Write : FileAccess::ReadWrite;
  o.Names = NameMatching::DosCase;
  FileOpened opened = OpenHandle(name, o);
  // A directory opened for reading is no file to DOS.
  if (opened.Error.Errno == EISDIR) return {-1, DosAccessDenied};
  return Opened(opened);
}

FileOptions DosOrdinaryOptions(Links links, std::int64_t max_bytes) {
  FileOptions o;
  o.Names = NameMatching::DosCase;
  o.LinksAt = links;
  o.OrdinaryOnly = true;
  o.MaxBytes = max_bytes;
  return o;
}

int DosOrdinaryOpenError(const OsError& error, Links links) {
  int err = error.Errno;
  if (err == NotOrdinaryErrno || err == EISDIR || (err == ELOOP && links == Links::Refuse)) return DosNotOrdinaryFile;
  if (err == EFBIG) return DosFileTooLarge;
  return Code(error);
}

DosResult DosOpenOrdinary(std::string_view name, Links links, std::int64_t max_bytes) {
  FileOpened opened = OpenHandle(name, DosOrdinaryOptions(links, max_bytes));
  if (opened.Error) return {-1, DosOrdinaryOpenError(opened.Error, links)};
  return {opened.Handle, DosOk};
}

DosResult DosCreate(std::string_view name) {
  FileOptions o;
  o.Access = FileAccess::ReadWrite;
  o.Creation = FileCreation::CreateOrTruncate;
  o.Names = NameMatching::DosCase;
  return Opened(OpenHandle(name, o));
}

DosResult DosRead(int handle, void* buffer, std::size_t count) {
  FileDone done = ReadHandle(handle, buffer, count);
  if (done.Error) return {-1, DosErrorOf(done.Error)};
  return {done.Bytes, DosOk};
}

DosResult DosWriteResult(const FileDone& done) {
  if (!done.Error) return {done.Bytes, DosOk};
  int code = DosErrorOf(done.Error);
  if (code == DosDiskFull) return {done.Bytes, DosOk};  // short, as DOS
  return {-1, code};
}

DosResult DosWrite(int handle, const void* buffer, std::size_t count) {
  return DosWriteResult(WriteHandle(handle, buffer, count));
}

DosResult DosSeek(int handle, std::int64_t offset, int origin) {
  SeekFrom from = origin == DosFromStart ? SeekFrom::Start : origin == DosFromCurrent ? SeekFrom::Current : SeekFrom::End;
  FileDone done = SeekHandle(handle, offset, from);
  if (done.Error) return {-1, DosErrorOf(done.Error)};
  return {done.Bytes, DosOk};
}

int DosClose(int handle) { return Code(CloseHandle(handle)); }

int DosDelete(std::string_view name) {
  OsError error = RemoveName(name, NameMatching::DosCase);
  if (error.Errno == EISDIR) return DosAccessDenied;
  return Code(error);
}

DosResult DosCreateTemporary(std::string_view name, unsigned mode) {
  FileOpened opened = CreateTemporary(name, mode);
  if (opened.Error.Errno == EEXIST && opened.Error.Operation == OsOp::Create) return {-1, DosTemporaryTaken};
  return Opened(opened);
}

int DosTruncate(int handle, std::int64_t size) { return Code(TruncateHandle(handle, size)); }

int DosCheckDirectory(std::string_view name) {
  FileAt at = WhatIsAt(name, Links::Follow, NameMatching::DosCase);
  if (at.Error) return DosErrorOf(at.Error);
  return at.Kind == EntryKind::Directory ? DosOk : DosPathNotFound;
}

int DosLockDirectory(std::string_view name) { return Code(LockDirectory(name)); }

FileStamp FileStampOf(std::string_view name) {
  std::string path = DosCaseName(name);
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
  return FileStampFromStat(st);
}

std::string DosResolveName(std::string_view name) { return DosCaseName(name); }

std::string_view DosHandleName(int handle) { return HandleName(handle); }

int DosWriteWholeFile(std::string_view path, std::string_view bytes, unsigned mode) {
  OsError error = WriteWholeFile(path, bytes, mode);
  if (error.Errno == EEXIST && error.Operation == OsOp::Create) return DosTemporaryTaken;
  return Code(error);
}

std::string DosWholeFileReason(std::string_view path, int error) {
  if (error != DosTemporaryTaken) return DosErrorReason(error);
  return "its temporary name " + TemporaryNameFor(path) + " is " + DosErrorReason(error);
}
