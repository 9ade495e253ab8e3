#include "os/environment.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace {
std::vector<std::string> Arguments;
std::string OverriddenPath;
}

void SetProgramArguments(int argc, char** argv) {
  Arguments.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
}

const std::vector<std::string>& ProgramArguments() { return Arguments; }

std::string OwnProgramPath() {
  if (!OverriddenPath.empty()) return OverriddenPath;
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return std::string(buffer, static_cast<std::size_t>(n));
}

std::optional<std::string> EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

void OverrideOwnProgramPath(const std::string& path) { OverriddenPath = path; }
