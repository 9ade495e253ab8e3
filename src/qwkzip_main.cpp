#include "base/run_end.h"
#include "os/environment.h"
#include "os/program_call.h"
#include "zip/qwkzip_run.h"

namespace {
constexpr ProgramCall Call = {
    "qwkzip",
    "usage: qwkzip ARCHIVE PATTERN (for example out/HOMEBBS.QWK work/*.*)\n",
    "Packs every ordinary file PATTERN names into the zip archive ARCHIVE,\n"
    "deflating on every core: the archiver zt calls (line 12 of a\n"
    "configuration). ZT_ZIP_LEVEL (0-9) and ZT_ZIP_THREADS tune it.\n"};
}  // namespace

int main(int argc, char** argv) {
  DosSetArguments(argc, argv);
  try {
    if (AnswerHelpOrVersion(Call, DosArguments())) return 0;
    if (DosArguments().size() != 2) WrongCall(Call, "wrong number of arguments");
    RunQwkZip(DosArguments());
  } catch (const RunEnded& end) {
    return end.ExitCode;
  }
  return 0;
}
