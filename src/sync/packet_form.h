#pragma once
// The form of the packet the round makes: `packet = qwke` in CONFIG.NNTP
// makes zt write a QWKE packet (/qwke); without the key, or without the
// file, the packet stays plain QWK as it always was.
#include <string>
#include <vector>

// True when the settings beside the configuration ask for QWKE. Settings
// that do not read count as plain QWK: the fetch step has said what is
// wrong with them.
bool RoundMakesQwke(const std::string& config_path);
// zt's arguments for making the packet: the configuration, "/in", "/index"
// and, for QWKE, "/qwke".
std::vector<std::string> PackingArguments(const std::string& config_path, const std::string& for_programs);
