// The news server settings reader on arbitrary text: it reads or ends the
// run with exit code 2 and a message that names the file, never anything
// else; what it reads holds a server and a usable port.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/run_end.h"
#include "fuzz_support.h"
#include "nntp/nntp_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = "/nonexistent-zt-fuzz/HOMEBBS.NNTP";
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    NntpSettings s = ParseNntpSettings(path, text);
    if (s.Server.empty()) FuzzFinding("settings read without a server");
    if (s.Port < 1 || s.Port > 65535) FuzzFinding("a port out of range");
    if (s.TimeoutSeconds < 1 || s.MaxPerGroup < 1 || s.FirstFetch < 0) FuzzFinding("a count out of range");
    if (s.User.empty() != s.PasswordFile.empty()) FuzzFinding("a user without a password file, or the reverse");
  } catch (const RunEnded& ended) {
    if (ended.ExitCode != 2) FuzzFinding("a settings fault with an exit code other than 2");
    if (RunEndMessage.rfind(path + ":", 0) != 0) FuzzFinding("a settings fault that does not name the file");
  }
  return 0;
}
