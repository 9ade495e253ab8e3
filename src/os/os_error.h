#pragma once
// The one way the platform layer reports a failure: what the system said
// (errno), what we were doing, and to what. Every call of src/os that can
// fail returns one of these (or a result holding one); the DOS codes of the
// converter are made from it at the edge (dos_error.h), and messages are
// made from it in one place (OsErrorText), so that the same failure reads
// the same wherever it happens.
#include <cerrno>
#include <string>
#include <string_view>

// What a failed call was doing. The list is the vocabulary of messages and
// of the fault seam (fault_seam.h): a test aims a fault by it.
enum class OsOp {
  Open, Create, Read, Write, Seek, Close, Remove, Rename, Truncate, Sync,
  List, Inspect, Lock, MakeDirectory, RemoveDirectory,
  Start, Wait, Resolve, Connect, Send, Receive,
};

struct OsError {
  int Errno = 0;                // 0: no failure
  OsOp Operation = OsOp::Open;  // meaningful only when Errno is not 0
  std::string Path;             // the file, directory, program or host it was about
  explicit operator bool() const { return Errno != 0; }
};

// What the layer says when a name it was to open as an ordinary file holds a
// pipe, a device or a socket: an errno the system never gives an open of a
// file, so that it reads as this layer's own refusal.
inline constexpr int NotOrdinaryErrno = EMEDIUMTYPE;

// The failure errno says now, of op on path.
OsError OsFailure(OsOp op, std::string_view path);
OsError OsFailure(int err, OsOp op, std::string_view path);

// "open", "create", "read", ... (for messages and test names).
const char* OsOpVerb(OsOp op);

// "cannot open /x/y: no such file or directory": the one message text of a
// failure ("" when there is none). Reasons are the system's, in lower case,
// except where this layer refuses on its own (a link it does not follow, a
// file over a cap) and says so.
std::string OsErrorText(const OsError& error);
// The reason alone, without the operation and the path.
std::string OsErrorReason(const OsError& error);
