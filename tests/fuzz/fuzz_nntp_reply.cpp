// The client's reading of what a server sends, on arbitrary bytes: status
// lines and data blocks end in a reply, a block or an NntpFailure, never in
// a crash or a wait; a block is never over its bound and ends with a line
// end.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "nntp/nntp_connection.h"

namespace {

bool HasBlock(int code) {
  switch (code) {
    case 100: case 101: case 215: case 220: case 221: case 222: case 224: case 225: case 230: case 231:
      return true;
    default:
      return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int ends[2];
  if (!ServerThatSent({reinterpret_cast<const char*>(data), size}, ends)) return 0;
  auto drain = [&] { DrainClient(ends[1]); };

  NntpConnection c;
  ConnectFuzzClient(c, ends[0], 2048);
  std::string block;
  try {
    for (int i = 0; i < 4096; ++i) {
      NntpSend(c, "ARTICLE 1");
      NntpReply r = NntpReadReply(c);
      drain();
      if (r.Code < 100 || r.Code > 599 || r.Text.substr(0, 3) != std::to_string(r.Code))
        FuzzFinding("a reply whose code is not its first three digits");
      if (!HasBlock(r.Code)) continue;
      ReadCheckedFuzzBlock(c, block);
    }
  } catch (const NntpFailure& f) {
    if (f.Reason.empty()) FuzzFinding("a failure without a reason");
  }
  NntpClose(c);
  ::close(ends[1]);
  return 0;
}
