#pragma once
// A file error in a step that stops the run: one line "Runtime error N ..."
// on the console's failure output, then the run ends with exit code N, with
// no message box and no clean-up.
#include <string>
#include <string_view>

// what: the operation, such as "writing"; path: the file concerned.
[[noreturn]] void StopOnFileError(int dos_code, std::string_view what, std::string_view path);

// The path and why the operation on it failed, as the failure lines show it:
// "work/1.NDX: disk full (DOS error 101)".
std::string PathAndReason(std::string_view path, int dos_code);
