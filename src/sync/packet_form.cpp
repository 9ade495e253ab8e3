#include "sync/packet_form.h"

#include "base/run_end.h"
#include "io/file_queries.h"
#include "nntp/nntp_settings.h"

bool RoundMakesQwke(const std::string& config_path) {
  std::string path = NntpSettingsPathFor(config_path);
  if (!FileExists(path)) return false;
  try {
    return ReadNntpSettings(path).QwkePacket;
  } catch (const RunEnded&) {
    RunEndMessage.clear();
    return false;
  }
}

std::vector<std::string> PackingArguments(const std::string& config_path, const std::string& for_programs) {
  std::vector<std::string> arguments = {for_programs, "/in", "/index"};
  if (RoundMakesQwke(config_path)) arguments.emplace_back("/qwke");
  return arguments;
}
