// qwksync --init's command line on arbitrary arguments (the input split at
// NUL bytes): a request that reads gives files that the programs read back
// as written, line for line; one that does not says why.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "fuzz_support.h"
#include "nntp/nntp_settings.h"
#include "sync/setup_files.h"
#include "sync/setup_request.h"

namespace {
std::size_t LinesIn(const std::string& text) {
  std::size_t n = 0;
  for (char c : text) n += c == '\n' || c == '\r';
  return n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) args.emplace_back();
    else args.back() += static_cast<char>(data[i]);
  }
  std::string why;
  SetupRequest r = ReadSetupRequest(args, why);
  if (!why.empty()) return 0;
  if (r.Name.empty() || r.Name.size() > 8) FuzzFinding("a name of no use as a packet identifier");
  if (r.Groups.empty() || r.Server.Host.empty()) FuzzFinding("a request without a group or a host");
  if (r.Server.Port < 1 || r.Server.Port > 65535) FuzzFinding("a port out of range");
  SetupPaths paths = SetupPathsFor(r.Name, "/c", "/d", "/h");
  std::vector<SetupFile> files = SetupFilesFor(r, paths, {"Jane Reader", "/usr/bin/qwkzip", "jane@example.org"});
  if (LinesIn(files[0].Text) != 12) FuzzFinding("a configuration of other than twelve lines");
  if (LinesIn(files[1].Text) != r.Groups.size()) FuzzFinding("a group that is not one line of the list");
  try {
    NntpSettings s = ParseNntpSettings("/nonexistent-zt-fuzz/X.NNTP", files[2].Text);
    if (s.Server != r.Server.Host || s.Port != r.Server.Port) FuzzFinding("the server read back is another");
  } catch (const RunEnded&) {
    // A password file that does not exist here is the only fault allowed.
    if (r.User.empty() || RunEndMessage.find("password file") == std::string::npos)
      FuzzFinding("server settings written that the reader refuses");
  }
  return 0;
}
