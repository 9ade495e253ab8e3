#include "io/file_error_stop.h"

#include <string>

#include "base/run_end.h"
#include "os/dos_error.h"
#include "io/debug_output.h"

void StopOnFileError(int dos_code, std::string_view what, std::string_view path) {
  std::string line = "Runtime error " + std::to_string(dos_code) + ": " + std::string(what) + " " +
                     std::string(path) + " (" + DosErrorReason(dos_code) + ")";
  WriteDebugLine(line);
  EndRunWithMessage(dos_code, line);
}

std::string PathAndReason(std::string_view path, int dos_code) {
  return std::string(path) + ": " + DosErrorReason(dos_code) + " (DOS error " + std::to_string(dos_code) + ")";
}
