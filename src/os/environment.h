#pragma once
// What the program learns from its start: its own path, its arguments and
// the environment.
#include <optional>
#include <string>
#include <vector>

// Called once by main.
void SetProgramArguments(int argc, char** argv);
// The arguments after the program name, as the system handed them over.
const std::vector<std::string>& ProgramArguments();
// The program file's full path (what /proc/self/exe names).
std::string OwnProgramPath();
// Tests stand in a program path of their own (empty: the real one again).
void OverrideOwnProgramPath(const std::string& path);
std::optional<std::string> EnvironmentValue(const char* name);
