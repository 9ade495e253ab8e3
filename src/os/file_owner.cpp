#include "os/file_owner.h"

#include <sys/stat.h>
#include <unistd.h>

#include "os/fault_seam.h"

FileOwnership OwnershipOf(const std::string& path) {
  FileOwnership o;
  struct stat st {};
  if (int e = InjectedOsError(OsOp::Inspect, path)) {
    o.Error = OsFailure(e, OsOp::Inspect, path);
    return o;
  }
  if (::stat(path.c_str(), &st) != 0) {
    o.Error = OsFailure(OsOp::Inspect, path);
    return o;
  }
  o.Found = true;
  o.OwnedByUser = st.st_uid == ::geteuid();
  o.Ordinary = S_ISREG(st.st_mode);
  o.Mode = static_cast<unsigned>(st.st_mode & 07777);
  return o;
}
