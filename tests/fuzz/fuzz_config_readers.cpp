// The configuration reader and the conference list reader on arbitrary
// files: both read to the end without stopping the run, no value holds a
// line end or the end-of-file mark, and the conference table keeps its
// invariants.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/run_end.h"
#include "fuzz_support.h"
#include "setup/conference_table.h"
#include "setup/config.h"
#include "setup/run_values.h"

namespace {
template <std::size_t N>
void CheckValue(const BoundedText<N>& value, const char* name) {
  // The view is built with an explicit length, which must match the number of characters in the
  // set.
  if (value.View().find_first_of(std::string_view("\r\x1a", 2)) != std::string_view::npos)
    FuzzFinding(std::string(name) + " holds a carriage return or byte 26");
}

void CheckConfig() {
  CheckValue(Config.BbsName, "BbsName");
  CheckValue(Config.BbsCity, "BbsCity");
  CheckValue(Config.BbsPhone, "BbsPhone");
  CheckValue(Config.BbsId, "BbsId");
  CheckValue(Config.UserName, "UserName");
  CheckValue(Config.SpoolDir, "SpoolDir");
  CheckValue(Config.WorkDir, "WorkDir");
  CheckValue(Config.OutputDir, "OutputDir");
  CheckValue(Config.ArchiverPath, "ArchiverPath");
  // Both sides are compared after ReadConfig, so a path left over from an earlier input's work
  // directory is caught.
  if (MessagesPath != Config.WorkDir.Str() + "MESSAGES.DAT") FuzzFinding("MessagesPath is not WorkDir + MESSAGES.DAT");
}

void CheckTable() {
  const ConferenceTableRecord& t = ConferenceTable;
  // The range is checked first because HighestNumber bounds the indexes into Names below.
  if (t.HighestNumber < 0 || t.HighestNumber > MaxConferenceNumber) FuzzFinding("HighestNumber out of range");
  if (t.Names[0].View() != "electronic.mail") FuzzFinding("conference 0 is not electronic.mail");
  for (int n = 1; n <= t.HighestNumber; ++n) {
    std::string_view name = t.Names[n].View();
    // The test for an empty name has to come before name[0] is read.
    if (name.empty()) FuzzFinding("an empty conference name");
    if (name[0] == ' ' || name[0] == '\t') FuzzFinding("a conference name begins with white space");
    if (name.find_first_of(std::string_view("\r\n\x1a", 3)) != std::string_view::npos)
      FuzzFinding("a conference name holds a line end or byte 26");
    // Starting at 0 includes the fixed electronic.mail entry: for n = 3 the name is compared with
    // those of 0, 1 and 2, so a list can't give that name a second number.
    for (int m = 0; m < n; ++m)
      if (t.Names[m].View() == name) FuzzFinding("two conferences share a name");
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  StartQuietRun();
  RunValues.ConfigPath = FuzzDir() + "HOMEBBS.CFG";
  RunValues.ListPath = FuzzDir() + "HOMEBBS.LST";
  WriteFuzzFile(RunValues.ConfigPath, bytes);
  WriteFuzzFile(RunValues.ListPath, bytes);
  Config = ConfigRecord{};
  ResetConferences();
  try {
    ReadConfig();
    CheckConfig();
    ReadConferenceList();
    CheckTable();
  } catch (const RunEnded& end) {
    FuzzFinding("reading a readable file ended the run with exit code " + std::to_string(end.ExitCode));
  }
  return 0;
}
