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
  SetProgramArguments(argc, argv);
  try {
    if (AnswerHelpOrVersion(Call, ProgramArguments())) return 0;
    if (ProgramArguments().size() != 2) WrongCall(Call, "wrong number of arguments");
    RunQwkZip(ProgramArguments());
  } catch (const RunEnded& end) {
    return end.ExitCode;
  }
  return 0;
}
