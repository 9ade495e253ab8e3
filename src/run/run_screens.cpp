#include "run/run_screens.h"

#include <span>
#include <string>

#include "base/run_end.h"
#include "base/text.h"
#include "console/console_text.h"
#include "console/screen.h"
#include "setup/conference_table.h"
#include "setup/config.h"
#include "setup/run_values.h"

namespace {
// Columns 3 to 79: the information lines stay inside the frame.
constexpr std::size_t InfoWidth = 77;
// Columns 2 to 79: the notice box fills the inside of the frame.
constexpr std::size_t BoxWidth = 78;

// ShowUsage writes the same attribute as a literal, so a change here does not reach the usage
// text.
constexpr std::uint8_t InfoAttr = 0x1E;

// A label and a value in InfoWidth columns; a value too long for them keeps
// its end, the part of a path that tells most.
std::string LabelledLine(std::string_view label, std::string_view value) {
  std::string line(label);
  // The subtraction is unsigned: a label must leave at least three columns free for the dots, or
  // the sizes wrap around.
  std::size_t room = InfoWidth - label.size();
  if (value.size() > room) {
    line += "...";
    // The labels used here have 18 characters, so room is 59. A path of 70 characters is shown as
    // "..." and its last 56 characters, which fills the 77 columns exactly.
    line += value.substr(value.size() - (room - 3));
  } else {
    line += value;
  }
  return line;
}

// File names are joined straight to a directory value, so an empty one means the current
// directory; the panel says so instead of showing a blank.
std::string DirectoryText(std::string_view dir) {
  return dir.empty() ? std::string("(the current directory)") : std::string(dir);
}

// Cuts or pads to exactly BoxWidth, so a short text still covers its whole row of the notice box.
std::string BoxLine(std::string_view text) {
  std::string line(text.substr(0, BoxWidth));
  line.resize(BoxWidth, ' ');
  return line;
}

std::string ListLine() {
  if (ConferenceTable.HighestNumber == 0)
    return LabelledLine("Conference list:  ", RunValues.ListPath + " (none read)");
  std::string count = " (" + std::to_string(ConferenceTable.HighestNumber) + " newsgroups)";
  std::string line = LabelledLine("Conference list:  ", RunValues.ListPath);
  if (line.size() + count.size() <= InfoWidth) line += count;
  return line;
}
}  // namespace

void PaintInitialScreen() {
  Screen.Attr = 0x17;
  ClearScreen();
  DrawFrame(1, 1, 80, 25, 2);
  FillAttr(2, 2, 79, 3, 0x2F);
  WriteAt(3, 2, 0x2F, TitleLine);
  WriteAt(3, 3, 0x2F, SecondTitleLine);
}

void ShowUsage() {
  static constexpr struct {
    int Row;
    std::string_view Text;
  } Lines[] = {
      {5, "Usage: ZT config_file in/out /index"},
      {7, "Examples:"},
      {9, "   Convert articles to QWK:    ZT HOMEBBS /in /index"},
      {10, "   Convert REP to articles:    ZT HOMEBBS /out"},
  };
  for (const auto& line : Lines) {
    WriteAt(3, line.Row, 0x1E, line.Text);
    if (TextDriver.Mode == ConsoleMode::Plain) PlainErrorSink(std::string(line.Text) + "\n");
  }
  GotoXY(1, 22);
  EndRunWithMessage(1, Lines[0].Text);
}

void ShowInformationPanel() {
  std::string user = Config.UserName.Str();
  if (!Config.BbsId.Empty()) user += " (packet " + Config.BbsId.Str() + ".QWK)";
  WriteAt(3, 5, InfoAttr, "Usenet articles of the spool directory become one QWK packet for one user.");
  WriteAt(3, 6, InfoAttr, LabelledLine("Configuration:    ", RunValues.ConfigPath));
  WriteAt(3, 7, InfoAttr, ListLine());
  WriteAt(3, 10, InfoAttr, LabelledLine("Spool directory:  ", DirectoryText(Config.SpoolDir)));
  WriteAt(3, 11, InfoAttr, LabelledLine("Work directory:   ", DirectoryText(Config.WorkDir)));
  WriteAt(3, 12, InfoAttr, LabelledLine("Output directory: ", DirectoryText(Config.OutputDir)));
  WriteAt(3, 13, InfoAttr, LabelledLine("Packet for:       ", user));

  FillAttr(2, 14, 79, 22, 0x70);
  WriteAt(2, 14, 0x17, std::string(BoxWidth, '\xDC'));
  static constexpr std::string_view Body[] = {
      " Every ordinary file of the spool directory is read as a mailbox of articles;",
      " each article becomes a message of MESSAGES.DAT in the work directory, filed",
      " under its newsgroup. CONTROL.DAT names the system, the user and every",
      " conference; with /INDEX the index files are written too. The archiver then",
      " packs the work files into the packet in the output directory and the work",
      " files are deleted. The spool files are only read, never changed.",
  };
  static constexpr std::string_view RepliesBody[] = {
      " The reply packet of the output directory is read with the packet beside it.",
      " Each public reply becomes an article (DIGEST.art) in the news directory of",
      " the OUT settings file, each private or mail reply a message (DIGEST.mail) in",
      " its mail directory, ready for qwkpost. Nothing is written unless every reply",
      " converts; then the reply packet is removed. Numbers past the conference",
      " list are trusted only where the original the reply answers confirms them.",
  };
  // A run that only converts replies says so; one that makes a packet too
  // describes the packet, its longer part.
  bool replies_only = !Contains(RunValues.Direction, "/IN");
  WriteAt(2, 15, 0x7B,
          Centre(replies_only ? "How the replies are converted" : "How the packet is made", static_cast<long>(BoxWidth)));
  int row = 16;
  for (std::string_view text : replies_only ? std::span(RepliesBody) : std::span(Body))
    WriteAt(2, row++, 0x70, BoxLine(text));
  WriteAt(2, 22, 0x17, std::string(BoxWidth, '\xDF'));
  GotoXY(1, 25);
}
