#include "setup/config.h"

#include "base/run_end.h"
#include "setup/run_values.h"
#include "io/text_file.h"
#include "io/file_error_stop.h"
#include "io/dos_codes.h"

ConfigRecord Config;
std::string MessagesPath;

void ResetConfig() {
  Config = {};
  MessagesPath.clear();
}

namespace {
template <std::size_t N>
void ReadField(TextFileReader& file, BoundedText<N>& field) {
  // The field's capacity is also the limit of the read, so BbsId asks for at most 8 characters.
  field = ReadTextLine(file, N);
}

// Lines 9, 10 and 12 hold nothing the program uses, but must be read past.
void SkipReservedLine(TextFileReader& file) { ReadTextLine(file, 79); }
}  // namespace

void ReadConfig() {
  TextFileReader file;
  if (!OpenTextFile(file, RunValues.ConfigPath, RunValues.PlainFileFailures)) {
    // A file that is there but refused is named with the reason; a missing
    // one by every place looked at.
    if (file.OpenError == DosNotOrdinaryFile || file.OpenError == DosFileTooLarge)
      StopRun("Unable to open CFG file: " + OpenFailureText(file));
    StopRun("Unable to open CFG file: " +
            (RunValues.ConfigPlaces.empty() ? RunValues.ConfigPath : RunValues.ConfigPlaces));
  }
  ReadField(file, Config.BbsName);
  ReadField(file, Config.BbsCity);
  ReadField(file, Config.BbsPhone);
  ReadField(file, Config.BbsId);
  ReadField(file, Config.UserName);
  ReadField(file, Config.SpoolDir);
  ReadField(file, Config.WorkDir);
  ReadField(file, Config.OutputDir);
  SkipReservedLine(file);
  SkipReservedLine(file);
  ReadField(file, Config.ArchiverPath);
  SkipReservedLine(file);
  CloseTextFile(file);
  MessagesPath = Config.WorkDir.Str() + "MESSAGES.DAT";
}
