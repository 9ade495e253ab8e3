#include "os/name_lookup.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

struct Lookup {
  std::mutex Lock;
  std::condition_variable Done;
  bool Finished = false;
  bool Abandoned = false;
  int Code = 0;
  addrinfo* List = nullptr;
};

}  // namespace

NetLookupResult NetLookup(const std::string& host, int port, int timeout_ms) {
  NetLookupResult result;
  auto lookup = std::make_shared<Lookup>();
  try {
    std::thread([lookup, host, service = std::to_string(port)] {
      addrinfo hints{};
      hints.ai_family = AF_UNSPEC;
      hints.ai_socktype = SOCK_STREAM;
      hints.ai_flags = AI_ADDRCONFIG | AI_NUMERICSERV;
      addrinfo* list = nullptr;
      int code = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
      std::lock_guard<std::mutex> hold(lookup->Lock);
      if (lookup->Abandoned) {
        if (code == 0) ::freeaddrinfo(list);
        return;
      }
      lookup->Code = code;
      lookup->List = code == 0 ? list : nullptr;
      lookup->Finished = true;
      lookup->Done.notify_one();
    }).detach();
  } catch (const std::system_error&) {
    result.Error = "cannot start the name lookup";
    return result;
  }
  std::unique_lock<std::mutex> hold(lookup->Lock);
  if (!lookup->Done.wait_for(hold, std::chrono::milliseconds(timeout_ms), [&] { return lookup->Finished; })) {
    lookup->Abandoned = true;
    result.Error = "the name lookup took more than " + std::to_string(timeout_ms / 1000) + " seconds";
    return result;
  }
  if (lookup->Code != 0) {
    result.Error = std::string("cannot resolve the name: ") + ::gai_strerror(lookup->Code);
    return result;
  }
  result.List = lookup->List;
  return result;
}
