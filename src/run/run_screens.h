#pragma once
// The screens of run control: the framed title, the usage text and the
// information panel, all written straight into the screen cells.
#include <string_view>

constexpr std::string_view TitleLine = "ZT 1.01 (02-June-95) - Usenet articles to QWK converter.";
constexpr std::string_view SecondTitleLine =
    "Turns mailbox-style news spool files into a QWK packet for offline readers.";

// Blue screen, double frame, green title band on rows 2 and 3.
void PaintInitialScreen();
// The usage text on rows 5 to 10 (also to standard error in plain mode);
// the cursor goes to column 1 of row 22 and the run ends with exit code 1.
[[noreturn]] void ShowUsage();
// What the run is about to do, from the configuration and the list just
// read, and a notice box on rows 14 to 22; the cursor goes to row 25.
void ShowInformationPanel();
