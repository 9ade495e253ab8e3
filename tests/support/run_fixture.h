#pragma once
// A program directory with a configuration in a scratch directory: the
// configuration names spool/, work/ and qwk/ under it, and an archiver of the
// tests' own that only makes the archive file it is asked for.
#include <string>
#include <string_view>
#include <vector>

#include "support/scratch.h"

// The twelve configuration lines for the directories of root (ending "/").
std::vector<std::string> ExampleConfigLines(const std::string& root);
// The lines joined, each ended by line_end.
std::string JoinLines(const std::vector<std::string>& lines, std::string_view line_end);
// Writes root/NAME (the configuration), the directories and the archiver.
void WriteExampleSetup(const std::string& root, const std::string& config_name);
// The bundled example for a real run: its spool copied to data/spool, empty
// data/work and data/qwk, and in config_dir HOMEBBS.CFG naming them and the
// archiver (line feeds, the reserved lines empty) beside the example
// HOMEBBS.LST.
void WriteExampleData(const std::string& data, const std::string& config_dir, const std::string& archiver);

// What a plain-mode run prints on standard error: the usage lines.
extern const std::string PlainUsageText;
// The lines as the zt program writes them on standard error: each begins
// with "zt: " (tests that run zt in-process capture them without).
std::string ZtNamed(std::string_view lines);
// What "/OUT" prints on standard output in the setup of root when the
// output directory holds no reply packet.
std::string NoReplyPacketLine(const std::string& root);
