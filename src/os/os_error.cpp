#include "os/os_error.h"

#include <netdb.h>

#include <cerrno>
#include <cstring>

OsError OsFailure(int err, OsOp op, std::string_view path) { return {err, op, std::string(path)}; }

OsError OsFailure(OsOp op, std::string_view path) { return OsFailure(errno, op, path); }

const char* OsOpVerb(OsOp op) {
  switch (op) {
    case OsOp::Open: return "open";
    case OsOp::Create: return "create";
    case OsOp::Read: return "read";
    case OsOp::Write: return "write";
    case OsOp::Seek: return "seek in";
    case OsOp::Close: return "close";
    case OsOp::Remove: return "remove";
    case OsOp::Rename: return "rename";
    case OsOp::Truncate: return "truncate";
    case OsOp::Sync: return "flush";
    case OsOp::List: return "list";
    case OsOp::Inspect: return "inspect";
    case OsOp::Lock: return "lock";
    case OsOp::MakeDirectory: return "make directory";
    case OsOp::RemoveDirectory: return "remove directory";
    case OsOp::Start: return "start";
    case OsOp::Wait: return "wait for";
    case OsOp::Resolve: return "look up";
    case OsOp::Connect: return "connect to";
    case OsOp::Send: return "send to";
    case OsOp::Receive: return "receive from";
  }
  return "use";
}

std::string OsErrorReason(const OsError& error) {
  if (!error) return "";
  if (error.Operation == OsOp::Lock && (error.Errno == EWOULDBLOCK || error.Errno == EAGAIN))
    return "held by another process";
  switch (error.Errno) {
    // O_NOFOLLOW's answer: the name is a link we do not follow.
    case ELOOP: return "a symbolic link (not followed)";
    case EFBIG: return "too large";
    case NotOrdinaryErrno: return "not an ordinary file";
    // Our own deadlines as much as the system's: the verb says of what.
    case ETIMEDOUT: return "timed out";
    default: break;
  }
  // A name lookup's own failure (name_lookup.h), in the resolver's words.
  std::string reason = error.Errno < 0 ? ::gai_strerror(error.Errno) : std::strerror(error.Errno);
  if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z' && !(reason.size() > 1 && reason[1] >= 'A' && reason[1] <= 'Z'))
    reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
  return reason;
}

std::string OsErrorText(const OsError& error) {
  if (!error) return "";
  std::string text = "cannot ";
  text += OsOpVerb(error.Operation);
  if (!error.Path.empty()) {
    text += ' ';
    text += error.Path;
  }
  text += ": ";
  text += OsErrorReason(error);
  return text;
}
