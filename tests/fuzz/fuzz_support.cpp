#include "fuzz_support.h"

#include "io/debug_output.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "console/console_text.h"
#include "console/screen.h"
#include "nntp/nntp_connection.h"
#include "os/fault_seam.h"
#include "os/dos_file.h"
#include "setup/config.h"
#include "setup/run_values.h"
#include "io/debug_output.h"
#include "support/instant_clock.h"
#include "support/console_reset.h"

namespace {
std::string Dir;
std::string Output;

void RemoveDir() {
  std::error_code ignored;
  if (!Dir.empty()) std::filesystem::remove_all(Dir, ignored);
}

// Keeps the start of what the run printed; enough to read a failure line.
void Keep(std::string_view text) {
  if (Output.size() < 4096) Output.append(text.substr(0, 4096 - Output.size()));
}
}  // namespace

const std::string& FuzzDir() {
  if (Dir.empty()) {
    char pattern[] = "/tmp/zt-fuzz-XXXXXX";
    // mkdtemp writes the final name over the X characters, so the pattern must be a writable
    // array.
    if (!::mkdtemp(pattern)) FuzzFinding("cannot make a directory under /tmp");
    Dir = std::string(pattern) + "/";
    std::atexit(RemoveDir);
  }
  return Dir;
}

void StartQuietRun() {
  UseInstantClock();
  ClearOsFaults();
  TextDriver.Mode = ConsoleMode::Plain;
  PlainOutputSink = Keep;
  PlainErrorSink = Keep;
  FailureTextSink = Keep;
  ResetConsoleState();
  Output.clear();
}

const std::string& QuietOutput() { return Output; }

void WriteFuzzFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) FuzzFinding("cannot write " + path);
}

void RemoveFuzzFile(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

void FuzzFinding(const std::string& what) {
  std::fprintf(stderr, "FINDING: %s\n", what.c_str());
  if (!Output.empty()) std::fprintf(stderr, "run output: %s\n", Output.c_str());
  // abort runs no atexit handlers, so the work directory remains after a finding.
  std::abort();
}

std::string PrepareConversion(std::string_view list, const std::string& spool_name) {
  std::filesystem::create_directories(FuzzDir() + "spool");
  std::filesystem::create_directories(FuzzDir() + "work");
  Config.SpoolDir = FuzzDir() + "spool/";
  Config.WorkDir = FuzzDir() + "work/";
  Config.UserName = "John Smith";
  MessagesPath = Config.WorkDir.Str() + "MESSAGES.DAT";
  RunValues.ListPath = FuzzDir() + "HOMEBBS.LST";
  WriteFuzzFile(RunValues.ListPath, list);
  return Config.SpoolDir.Str() + spool_name;
}

bool ServerThatSent(std::string_view bytes, int ends[2]) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  std::size_t put = 0;
  while (put < bytes.size()) {
    ssize_t n = ::send(ends[1], bytes.data() + put, bytes.size() - put, MSG_NOSIGNAL);
    if (n <= 0) break;
    put += static_cast<std::size_t>(n);
  }
  ::shutdown(ends[1], SHUT_WR);
  ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
  return true;
}

void DrainClient(int server_end) {
  char sink[4096];
  while (::recv(server_end, sink, sizeof sink, 0) > 0) {
  }
}

void ConnectFuzzClient(NntpConnection& c, int client_end, std::size_t max_block) {
  c.Settings.Server = "fuzz";
  c.Settings.TimeoutSeconds = 1;
  c.Socket = client_end;
  c.In.assign(8192, '\0');
  c.MaxBlock = max_block;
}

void ReadCheckedFuzzBlock(NntpConnection& c, std::string& block) {
  NntpReadBlock(c, block);
  if (block.size() > c.MaxBlock) FuzzFinding("a block over its bound");
  if (!block.empty() && block.back() != '\n') FuzzFinding("a block that does not end with a line end");
}
