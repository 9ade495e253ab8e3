#pragma once
// What the program learns from its start: its own path, its arguments and
// the environment.
#include <optional>
#include <string>
#include <vector>

// Called once by main.
void DosSetArguments(int argc, char** argv);
// The arguments after the program name, as the system handed them over.
const std::vector<std::string>& DosArguments();
// The program file's full path (what /proc/self/exe names).
std::string DosProgramPath();
// Tests stand in a program path of their own (empty: the real one again).
void DosOverrideProgramPath(const std::string& path);
std::optional<std::string> DosGetEnv(const char* name);
