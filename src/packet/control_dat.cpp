#include "packet/control_dat.h"

#include "base/run_end.h"
#include "os/clock.h"
#include "packet/message_file.h"
#include "base/numbers.h"
#include "setup/conference_table.h"
#include "setup/config.h"
#include "io/file_error_stop.h"
#include "io/text_file.h"


// Only the tens and units of n are kept, so 123 gives "23".
BoundedText<2> TwoDigits(int n) {
  BoundedText<2> text;
  text += static_cast<char>('0' + (n / 10) % 10);
  text += static_cast<char>('0' + n % 10);
  return text;
}

// One clock reading serves all three parts, so they belong to the same day; a four-digit year
// fills the 10 characters exactly.
BoundedText<10> DateText() {
  LocalTime now = Clock.Now();
  BoundedText<10> text = TwoDigits(now.Month);
  text += "-";
  text += TwoDigits(now.Day).View();
  text += "-";
  text += NumberText(now.Year, NumberForm::Signed32).View();
  return text;
}

BoundedText<8> TimeText() {
  LocalTime now = Clock.Now();
  BoundedText<8> text = TwoDigits(now.Hour);
  text += ":";
  text += TwoDigits(now.Minute).View();
  text += ":";
  text += TwoDigits(now.Second).View();
  return text;
}

void WriteControlDat() {
  PacketFiles.ControlDatPath = Config.WorkDir.Str() + "CONTROL.DAT";
  TextFileWriter file;
  if (!CreateTextFile(file, PacketFiles.ControlDatPath)) {
    StopRun("Unable to create: " + PathAndReason(PacketFiles.ControlDatPath, file.CreateError));
  }
  WriteTextLine(file, Config.BbsName);
  WriteTextLine(file, Config.BbsCity);
  WriteTextLine(file, Config.BbsPhone);
  WriteTextLine(file, "SysOp, Sysop");
  WriteTextLine(file, "00000 ," + Config.BbsId.Str());
  // Date first, then time, each its own reading of the clock.
  std::string when(DateText().View());
  when += ", ";
  when += TimeText().View();
  WriteTextLine(file, when);
  WriteTextLine(file, Config.UserName);
  WriteTextLine(file, "MENU");
  WriteTextLine(file, "0");
  WriteTextLine(file, "0");
  WriteTextLine(file, NumberText(ConferenceTable.HighestNumber, NumberForm::Signed32));
  for (int n = 0; n <= ConferenceTable.HighestNumber; ++n) {
    WriteTextLine(file, NumberText(n, NumberForm::Signed32));
    WriteTextLine(file, ConferenceTable.Names[n]);
  }
  CloseTextFile(file);
}
