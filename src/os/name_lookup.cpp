#include "os/name_lookup.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "os/fault_seam.h"

namespace {

struct Lookup {
  std::mutex Lock;
  std::condition_variable Done;
  bool Finished = false;
  bool Abandoned = false;
  int Code = 0;
  int Errno = 0;  // for EAI_SYSTEM: the lookup thread's errno
  addrinfo* List = nullptr;
};

}  // namespace

NetLookupResult NetLookup(const std::string& host, int port, int timeout_ms) {
  NetLookupResult result;
  if (int injected = InjectedOsError(OsOp::Resolve, host)) {
    result.Error = OsFailure(injected, OsOp::Resolve, host);
    return result;
  }
  auto lookup = std::make_shared<Lookup>();
  try {
    std::thread([lookup, host, service = std::to_string(port)] {
      addrinfo hints{};
      hints.ai_family = AF_UNSPEC;
      hints.ai_socktype = SOCK_STREAM;
      hints.ai_flags = AI_ADDRCONFIG | AI_NUMERICSERV;
      addrinfo* list = nullptr;
      int code = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
      int err = errno;
      std::lock_guard<std::mutex> hold(lookup->Lock);
      if (lookup->Abandoned) {
        if (code == 0) ::freeaddrinfo(list);
        return;
      }
      lookup->Code = code;
      lookup->Errno = err;
      lookup->List = code == 0 ? list : nullptr;
      lookup->Finished = true;
      lookup->Done.notify_one();
    }).detach();
  } catch (const std::system_error& e) {
    result.Error = OsFailure(e.code().value() ? e.code().value() : EAGAIN, OsOp::Resolve, host);
    return result;
  }
  std::unique_lock<std::mutex> hold(lookup->Lock);
  if (!lookup->Done.wait_for(hold, std::chrono::milliseconds(timeout_ms), [&] { return lookup->Finished; })) {
    lookup->Abandoned = true;
    result.Error = OsFailure(ETIMEDOUT, OsOp::Resolve, host);
    return result;
  }
  if (lookup->Code != 0) {
    int code = lookup->Code == EAI_SYSTEM && lookup->Errno ? lookup->Errno : lookup->Code;
    result.Error = OsFailure(code, OsOp::Resolve, host);
    return result;
  }
  result.List = lookup->List;
  return result;
}
