#pragma once
// What the program learns from its start: its own path, its arguments and
// the environment.
#include <optional>
#include <string>
#include <vector>

// Called once by main.
void SysSetArguments(int argc, char** argv);
// The arguments after the program name, as the system handed them over.
const std::vector<std::string>& SysArguments();
// The program file's full path (what /proc/self/exe names).
std::string SysProgramPath();
// Tests stand in a program path of their own (empty: the real one again).
void SysOverrideProgramPath(const std::string& path);
std::optional<std::string> SysGetEnv(const char* name);
