#pragma once
// The converter's door to the DOS file calls (os/dos_file.h) that it makes
// beyond io's own helpers (file_ops.h, file_queries.h, text_file.h, bufio.h).
// Each is one call of the adapter, used as it is, so this header names them
// rather than wrapping them:
// - the spool file read: DosOpenOrdinary with Links::Refuse, DosRead, DosClose;
// - the packet file writes, where a full disk is a write that came up short:
//   DosCreate, DosWrite, DosWriteResult (the writer thread's), DosSeek,
//   DosTruncate, DosClose, DosDelete;
// - the run's lock on its directories: DosCheckDirectory, DosLockDirectory;
// - the reply side's names and files: DosResolveName, FileStampOf,
//   DosWriteWholeFile and DosWholeFileReason.
// Only src/os and src/io include the DOS adapter itself (scripts/check-stack
// holds the other folders to this door).
#include "io/dos_codes.h"
#include "os/dos_file.h"
