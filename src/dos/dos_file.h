#pragma once
// Files by handle, the only code of the program that calls the operating
// system for files. Every failure comes back as a DOS error code.
//
// Names are matched as DOS matches them: when no file has the exact name, a
// file in the same directory whose last component differs only in the case
// of a to z counts as that file (the first such in byte order).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_error.h"

struct SysResult {
  std::int64_t Value = -1;  // handle, byte count or position; -1 on failure
  int Error = DosOk;         // DOS error code, 0 on success
};

enum SysAccess : int { SysReadOnly = 0, SysWriteOnly = 1, SysReadWrite = 2 };
enum SysOrigin : int { SysFromStart = 0, SysFromCurrent = 1, SysFromEnd = 2 };

// Opens an existing ordinary file. A directory gives access denied.
SysResult SysOpen(std::string_view name, int access);
// Creates a file, or empties an existing one (or its case variant), for
// reading and writing.
SysResult SysCreate(std::string_view name);
// One read of up to count bytes; Value 0 at the end of the file.
SysResult SysRead(int handle, void* buffer, std::size_t count);
// Writes count bytes. A full disk is no error: Value is then the number of
// bytes that went out, less than count, as DOS reports it.
SysResult SysWrite(int handle, const void* buffer, std::size_t count);
// Moves the position; Value is the new position from the start.
SysResult SysSeek(int handle, std::int64_t offset, int origin);
int SysClose(int handle);
int SysDelete(std::string_view name);
// The name as it exists on disk (case variant resolved), or the name itself.
std::string SysResolveName(std::string_view name);
// The name given when the handle was opened or created ("" when unknown).
std::string_view SysHandleName(int handle);

// Fault seam for tests: make chosen calls fail with a chosen DOS error.
// A fault with Error DosDiskFull on a write makes that write come up short
// with no error, as a full disk does.
struct SysFault {
  SysOpKind Op = SysOpKind::Open;
  bool AnyOp = false;         // match calls of every kind
  std::string NamePart;       // only calls on files whose name holds this
  long Nth = 1;               // the Nth matching call fails (1-based)
  bool FromThenOn = false;    // and every matching call after it
  int Error = DosAccessDenied;
};
void SysAddFault(const SysFault& fault);
void SysClearFaults();
// Counted file operations since the last SysClearFaults (or start).
long SysCallCount();
// Tests: while a trace is set, every counted call is appended to it, so a
// test can aim a fault at the Nth operation of a run by its kind and file.
struct SysCallRecord {
  SysOpKind Op;
  std::string Name;
};
void SysTraceCalls(std::vector<SysCallRecord>* trace);
// Counted operations of one kind since the last SysClearFaults (or start).
long SysCallCount(SysOpKind op);
