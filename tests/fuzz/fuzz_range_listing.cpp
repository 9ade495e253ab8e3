// The listing of a range (OVER, XOVER, HDR, XHDR, STAT) on arbitrary
// answers: the first byte chooses the way to start with. It ends in 224,
// 423 or 0, or in an NntpFailure or GroupFault with a reason, never in a crash or a wait;
// the lines it makes of HDR, XHDR and STAT answers are in overview shape
// with a number first.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fetch/group_fault.h"
#include "fetch/range_listing.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  int ends[2];
  if (!ServerThatSent({reinterpret_cast<const char*>(data) + 1, size - 1}, ends)) return 0;

  NntpConnection c;
  ConnectFuzzClient(c, ends[0], 4096);
  c.Capabilities = {"HDR"};
  ListingVerb verb = static_cast<ListingVerb>(data[0] % 6);
  std::string block;
  try {
    for (int i = 0; i < 64 && verb != ListingVerb::None; ++i) {
      const bool made = verb == ListingVerb::Hdr || verb == ListingVerb::Xhdr || verb == ListingVerb::Stat;
      int code = ListRange(c, verb, 1, 40, block);
      DrainClient(ends[1]);
      if (code != 224 && code != 423 && code != 0) FuzzFinding("a listing that ends in another code");
      if (code == 224 && made)
        for (std::size_t at = 0; at < block.size();) {
          if (block[at] < '0' || block[at] > '9') FuzzFinding("a made line that does not start with a number");
          std::size_t end = block.find('\n', at);
          if (end == std::string::npos) {
            FuzzFinding("a made line without its end");
            break;
          }
          at = end + 1;
        }
    }
  } catch (const NntpFailure& f) {
    if (f.Reason.empty()) FuzzFinding("a failure without a reason");
  } catch (const GroupFault& f) {
    if (f.Reason.empty()) FuzzFinding("a fault without a reason");
  }
  NntpClose(c);
  ::close(ends[1]);
  return 0;
}
