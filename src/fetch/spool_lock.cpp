#include "fetch/spool_lock.h"

#include "base/numbers.h"
#include "base/run_end.h"
#include "os/environment.h"

void LockSpool(const std::string& spool_dir, FileLock& lock) {
  const std::string path = spool_dir + ".lock";
  int inherited = -1;
  if (std::optional<std::string> value = EnvironmentValue(SpoolLockVariable); value && !value->empty()) {
    if (!WholeNumber(*value, 0, std::numeric_limits<int>::max(), inherited))
      EndRunWithMessage(2, std::string(SpoolLockVariable) + "=" + *value + ": not a descriptor number");
  }
  OsError error = LockFile(path, inherited, lock);
  if (!error) return;
  if (error.Operation == OsOp::Lock && (error.Errno == EWOULDBLOCK || error.Errno == EAGAIN))
    EndRunWithMessage(1, "Another qwkfetch (or qwksync) holds " + path + "; this run stops");
  if (error.Operation == OsOp::Lock && error.Errno == EBADF)
    EndRunWithMessage(2, std::string(SpoolLockVariable) + "=" + std::to_string(inherited) + " is not open on " + path);
  EndRunWithMessage(1, "Cannot lock " + path + ": " + OsErrorReason(error));
}
