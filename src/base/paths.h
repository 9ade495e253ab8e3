#pragma once
// Path helpers on text alone; the directory separator is "/".
#include <string>
#include <string_view>

// The directory of a path, ready to have a file name joined to it: up to
// and including the last "/", or "./" when there is none.
// "/opt/zt/zt" gives "/opt/zt/"; "/zt" gives "/"; "zt" gives "./".
std::string DirectoryOf(std::string_view path);
// Removes the last "." of the last path component and what follows it.
std::string WithoutExtension(std::string_view path);
// True when the last path component holds a ".".
bool NameHasDot(std::string_view path);
