#include "setup/round_handover.h"

#include <optional>

#include "os/environment.h"
#include "setup/config.h"

namespace {
std::string Handed(const char* name) {
  std::optional<std::string> value = EnvironmentValue(name);
  return value ? *value : std::string();
}
}  // namespace

std::string PacketPathForRun() {
  std::string handed = Handed(PacketPathVariable);
  if (!handed.empty()) return handed;
  return Config.OutputDir.Str() + Config.BbsId.Str() + ".QWK";
}

std::string ReplyPacketHandedOver() { return Handed(ReplyPacketVariable); }
