#include "zip/qwkzip_run.h"

#include <algorithm>
#include <optional>
#include <unistd.h>

#include "base/numbers.h"
#include "base/run_end.h"
#include "os/files.h"
#include "os/environment.h"
#include "os/processors.h"
#include "os/std_streams.h"
#include "os/temporary_on_signal.h"
#include "zip/pack_plan.h"
#include "zip/parallel_deflate.h"
#include "zip/zip_writer.h"

namespace {

[[noreturn]] void Fail(const std::string& reason) {
  WriteAll(2, "qwkzip: " + reason + "\n");
  EndRun(1);
}

bool ReadSetting(const char* name, int low, int high, int& value, std::string& error) {
  std::optional<std::string> text = EnvironmentValue(name);
  if (!text || text->empty()) return true;
  int n = 0;
  if (!WholeNumber(*text, low, high, n)) {
    error = std::string(name) + " must be a number from " + std::to_string(low) + " to " + std::to_string(high) +
            ", not '" + *text + "'";
    return false;
  }
  value = n;
  return true;
}

bool PutPiece(void* context, const unsigned char* bytes, std::size_t count) {
  return ZipPutDeflated(*static_cast<ZipOutput*>(context), bytes, count);
}

// One file into the open archive; empty on success, else the reason.
std::string PackOne(ZipOutput& out, const PackInput& input) {
  FileOptions ordinary;
  ordinary.Names = NameMatching::DosCase;
  ordinary.OrdinaryOnly = true;
  FileOpened opened = OpenHandle(input.Path, ordinary);
  if (opened.Error) return "cannot open '" + input.Path + "': " + OsErrorReason(opened.Error);
  int handle = opened.Handle;
  std::string why;
  if (!ZipBeginEntry(out, input.Name, input.ModifiedNs / 1000000000)) {
    why = "cannot write the archive: " + ZipFailureReason(out);
  } else {
    DeflatedFile d = DeflateOpenFile(handle, input.Size, PutPiece, &out);
    if (d.SinkFailed) why = "cannot write the archive: " + ZipFailureReason(out);
    else if (!d.Error.empty()) why = "cannot pack '" + input.Path + "': " + d.Error;
    else if (!ZipEndEntry(out, d.Bytes, d.Crc)) why = "cannot write the archive: " + ZipFailureReason(out);
  }
  CloseHandle(handle);
  return why;
}

// The settings from the environment; on a bad value, error says why.
DeflateSettings DeflateSettingsFromEnvironment(std::string& error) {
  DeflateSettings settings;
  settings.Threads = std::min(UsableProcessors(), ZipMaxThreads);
  int threads = settings.Threads;
  if (!ReadSetting("ZT_ZIP_LEVEL", 0, 9, settings.Level, error)) return settings;
  if (!ReadSetting("ZT_ZIP_THREADS", 1, 1024, threads, error)) return settings;
  settings.Threads = std::min(threads, ZipMaxThreads);
  return settings;
}

}  // namespace

void RunQwkZip(const std::vector<std::string>& arguments) {
  if (arguments.size() != 2) Fail("wants ARCHIVE and PATTERN");  // main has told the user already
  std::string error;
  DeflateSettings settings = DeflateSettingsFromEnvironment(error);
  if (!error.empty()) Fail(error);
  PackPlan plan = MakePackPlan(arguments[0], arguments[1], static_cast<long>(::getpid()));
  if (!plan.Error.empty()) Fail(plan.Error);

  if (!RemoveOnEndingSignal(plan.Temporary)) Fail("the archive's name is too long: '" + plan.Archive + "'");
  StartDeflatePool(settings);
  ZipOutput out;
  std::string why;
  bool created = ZipCreate(out, plan.Temporary);
  if (!created) {
    // Whatever holds the name is not ours: it stays.
    why = "cannot create '" + plan.Temporary + "': " + ZipFailureReason(out);
  } else {
    for (const PackInput& input : plan.Inputs) {
      why = PackOne(out, input);
      if (!why.empty()) break;
    }
    if (why.empty() && !ZipFinish(out)) why = "cannot write the archive: " + ZipFailureReason(out);
  }
  StopDeflatePool();
  if (!why.empty()) {
    ZipAbandon(out);
    if (created) RemoveName(plan.Temporary);
    ForgetTemporary();
    Fail(why + " (making '" + plan.Archive + "')");
  }
  if (OsError e = RenameTemporary(plan.Archive)) {
    RemoveName(plan.Temporary);
    ForgetTemporary();
    Fail("cannot rename the new archive to '" + plan.Archive + "': " + OsErrorReason(e));
  }
}
