#pragma once
// DOS error codes, the numbering in which the converter reports a failure
// (its screen and report lines quote them). The one table from
// operating-system errors lives in dos_error.cpp.
#include "os/os_error.h"

enum DosErrorCode : int {
  DosOk = 0,
  DosFileNotFound = 2,
  DosPathNotFound = 3,
  DosTooManyOpenFiles = 4,
  DosAccessDenied = 5,
  DosInvalidHandle = 6,
  DosNotEnoughMemory = 8,
  DosBadEnvironment = 10,
  DosBadFormat = 11,
  DosInvalidData = 13,
  DosSeekError = 25,
  DosWriteFault = 29,
  DosReadFault = 30,
  DosGeneralFailure = 31,
  DosSharingViolation = 32,
  DosFileExists = 80,
  DosInvalidParameter = 87,
  DosNameTooLong = 206,
  // Not a DOS function code: the run-time library's "disk full" for a write
  // that could not be completed.
  DosDiskFull = 101,
  // Not a DOS code either: a name that was listed as a file but is now a
  // pipe, a device or a directory.
  DosNotOrdinaryFile = 102,
  // Nor this: a file of settings larger than such a file can be.
  DosFileTooLarge = 103,
  // Nor this: a temporary name taken by a link or by a file that is not
  // this user's, which is left as it is.
  DosTemporaryTaken = 104,
};

// The DOS code for errno after an operation on the named path (the path lets
// ENOENT be told apart: 2 when the directory exists, 3 when it does not).
// A failed start of an outside program DOS reports as 2 (no such file), 5
// (not executable), 8 (no memory) or 11 (not a program); EIO is a read
// fault on a read, a write fault else.
int DosErrorFromErrno(int err, OsOp op, const char* path);
// The DOS code of a failure of the file interface: DosErrorFromErrno of its
// errno and operation, with this layer's own refusals (not an ordinary
// file, over a size cap, a lock held elsewhere) as their codes.
int DosErrorOf(const OsError& error);
// A short English reason for a DOS code, for the lines that the run prints.
const char* DosErrorReason(int code);
