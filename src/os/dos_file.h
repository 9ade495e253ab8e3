#pragma once
// The thin DOS adapter on the one file interface (files.h), for the
// converter's io: files by handle as the DOS program had them. Each call is
// one call of the interface, so the fault seam sits under it; what it
// fails with comes back as the DOS error code made from the OsError
// (DosErrorOf), and a full disk as a write that came up short, as DOS
// reports it. Only src/os and src/io include the adapter (this header,
// dos_error.h, dir_search.h): the converter's other folders reach it through
// io, whose dos_calls.h names the few calls they make of it, and the network
// side, the archiver, base and every program's main use files.h and
// OsErrorText (scripts/check-stack holds them all to it).
//
// Names are matched as DOS matches them (NameMatching::DosCase): when no
// file has the exact name, a file in the same directory whose last
// component differs only in the case of a to z counts as that file (the
// first such in byte order).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "os/dos_error.h"
#include "os/file_lock.h"
#include "os/files.h"

struct DosResult {
  std::int64_t Value = -1;  // handle, byte count or position; -1 on failure
  int Error = DosOk;         // DOS error code, 0 on success
};

enum DosAccess : int { DosReadOnly = 0, DosWriteOnly = 1, DosReadWrite = 2 };
enum DosOrigin : int { DosFromStart = 0, DosFromCurrent = 1, DosFromEnd = 2 };

// Opens an existing ordinary file. A directory gives access denied.
DosResult DosOpen(std::string_view name, int access);
// Opens an existing file for reading only if it is an ordinary file, without
// ever waiting: a pipe, device or directory that took the name since it was
// listed gives DosNotOrdinaryFile. With Links::Refuse a symbolic link is
// not followed and gives DosNotOrdinaryFile too. With max_bytes, a larger
// file gives DosFileTooLarge.
DosResult DosOpenOrdinary(std::string_view name, Links links = Links::Follow, std::int64_t max_bytes = INT64_MAX);
// DosOpenOrdinary's options for OpenHandle, and its DOS code of what the
// open gave.
FileOptions DosOrdinaryOptions(Links links, std::int64_t max_bytes);
int DosOrdinaryOpenError(const OsError& error, Links links);
// Creates a file, or empties an existing one (or its case variant), for
// reading and writing.
DosResult DosCreate(std::string_view name);
// One read of up to count bytes; Value 0 at the end of the file.
DosResult DosRead(int handle, void* buffer, std::size_t count);
// Writes count bytes. A full disk is no error: Value is then the number of
// bytes that went out, less than count, as DOS reports it.
DosResult DosWrite(int handle, const void* buffer, std::size_t count);
// The DOS form of a write's result (the writer thread's too).
DosResult DosWriteResult(const FileDone& done);
// Moves the position; Value is the new position from the start.
DosResult DosSeek(int handle, std::int64_t offset, int origin);
int DosClose(int handle);
int DosDelete(std::string_view name);
// CreateTemporary (temporary_file.h) with DOS codes: a name taken by a link
// or a file not ours gives DosTemporaryTaken.
DosResult DosCreateTemporary(std::string_view name, unsigned mode = 0666);
// Cuts the file to size bytes.
int DosTruncate(int handle, std::int64_t size);
// DosOk when the name is an existing directory ("" is the current one);
// DosPathNotFound when it is missing or is something else.
int DosCheckDirectory(std::string_view name);
// LockDirectory (file_lock.h) with DOS codes: DosSharingViolation when
// another process holds it.
int DosLockDirectory(std::string_view name);
// The stamp of the file at the name (case variant resolved, links
// followed): a look that does not fail, so not one for the seam; a name that
// cannot be examined has no stamp.
FileStamp FileStampOf(std::string_view name);
// The name as it exists on disk (case variant resolved), or the name itself.
std::string DosResolveName(std::string_view name);
// The name given when the handle was opened or created ("" when unknown).
std::string_view DosHandleName(int handle);
// WriteWholeFile (whole_file.h) with DOS codes: DosDiskFull for a write
// that came up short, DosTemporaryTaken when the temporary name is taken.
int DosWriteWholeFile(std::string_view path, std::string_view bytes, unsigned mode = 0666);
// The reason of a failed DosWriteWholeFile of path for a message: it names
// the temporary file when that was taken.
std::string DosWholeFileReason(std::string_view path, int error);
