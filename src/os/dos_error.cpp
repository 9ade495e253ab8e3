#include "os/dos_error.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

namespace {
bool ParentIsDirectory(const char* path) {
  if (!path) return true;
  std::string p(path);
  std::size_t slash = p.rfind('/');
  if (slash == std::string::npos) return true;
  std::string dir = slash == 0 ? "/" : p.substr(0, slash);
  struct stat st;
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

namespace {
int StartError(int err) {
  switch (err) {
    case 0: return DosOk;
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG: return DosFileNotFound;
    case ENOMEM:
    case E2BIG:
    case EAGAIN: return DosNotEnoughMemory;
    case ENOEXEC:
    case ELIBBAD:
    case EINVAL: return DosBadFormat;
    default: return DosAccessDenied;  // EACCES, EPERM, EISDIR, ETXTBSY, ...
  }
}
}  // namespace

int DosErrorFromErrno(int err, OsOp op, const char* path) {
  if (op == OsOp::Start || op == OsOp::Wait) return StartError(err);
  switch (err) {
    case 0: return DosOk;
    case ENOENT: return ParentIsDirectory(path) ? DosFileNotFound : DosPathNotFound;
    case ENOTDIR:
    case ELOOP: return DosPathNotFound;
    case EMFILE:
    case ENFILE: return DosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return DosAccessDenied;
    case EBADF: return DosInvalidHandle;
    case ENOMEM: return DosNotEnoughMemory;
    case E2BIG: return DosBadEnvironment;
    case ENOEXEC: return DosBadFormat;
    case ESPIPE: return DosSeekError;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG: return DosDiskFull;
    case EIO: return op == OsOp::Read || op == OsOp::Receive ? DosReadFault : DosWriteFault;
    case EBUSY:
    case ETXTBSY: return DosSharingViolation;
    case EEXIST: return DosFileExists;
    case EINVAL: return DosInvalidParameter;
    case ENAMETOOLONG: return DosNameTooLong;
    default: return DosGeneralFailure;
  }
}

const char* DosErrorReason(int code) {
  switch (code) {
    case DosFileNotFound: return "file not found";
    case DosPathNotFound: return "path not found";
    case DosTooManyOpenFiles: return "too many open files";
    case DosAccessDenied: return "access denied";
    case DosInvalidHandle: return "invalid handle";
    case DosNotEnoughMemory: return "not enough memory";
    case DosBadEnvironment: return "argument list too long";
    case DosBadFormat: return "not a program";
    case DosSeekError: return "seek error";
    case DosWriteFault: return "write fault";
    case DosReadFault: return "read fault";
    case DosSharingViolation: return "file in use";
    case DosFileExists: return "file exists";
    case DosInvalidParameter: return "invalid parameter";
    case DosNameTooLong: return "name too long";
    case DosDiskFull: return "disk full";
    case DosNotOrdinaryFile: return "not an ordinary file";
    case DosFileTooLarge: return "too large for a settings file";
    case DosTemporaryTaken: return "taken by a link or a file not ours (left as it is)";
    default: return "general failure";
  }
}

int DosErrorOf(const OsError& error) {
  if (!error) return DosOk;
  if (error.Errno == NotOrdinaryErrno) return DosNotOrdinaryFile;
  if (error.Operation == OsOp::Lock && (error.Errno == EWOULDBLOCK || error.Errno == EAGAIN)) return DosSharingViolation;
  if (error.Operation == OsOp::Lock && error.Errno == EBADF) return DosInvalidHandle;
  return DosErrorFromErrno(error.Errno, error.Operation, error.Path.empty() ? nullptr : error.Path.c_str());
}
