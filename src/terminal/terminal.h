#pragma once
// The terminal presenter: shows the program's 80x25 picture (on a terminal of
// 24 rows, its first 24) on the normal screen of the terminal on standard
// output (not the alternate screen, so the last picture stays after the
// program ends). Changes are shown within 1/30 s, at most about 30 pictures
// a second, each picture in one write holding only what changed since the
// last one.
#include <string_view>

#include "terminal/terminal_render.h"

// Fills the picture the program shows now.
using PictureSource = void (*)(TerminalPicture& picture);

// True when standard output is a terminal of at least 80 columns and 24 rows
// and TERM names a terminal other than "dumb". On 24 rows the picture's rows
// 1 to 24 show.
bool TerminalFits();
// Starts presenting on standard output; nothing is drawn until the first
// change. The ending signals then also reset the terminal (see terminal_modes.h).
void TerminalOpen(PictureSource source);
// The picture changed: shown now when the last picture is 33 ms old or a
// resize is pending, otherwise at a later call. Cheap: one clock read.
void TerminalChanged();
// Shows the latest picture now (nothing is written when nothing changed).
void TerminalPresentNow();
// Shows a change that has waited 33 ms for a later one. The file reads call
// it, so that a long quiet read does not leave the picture behind the run.
void TerminalCatchUp();
// Shows the latest picture, resets attributes, shows the cursor at column 1
// of the picture's last row, writes a line feed and stops presenting.
void TerminalClose();
bool TerminalActive();

// Tests: present into sink for a terminal of the given size.
void TerminalOpenForTests(PictureSource source, int columns, int rows, void (*sink)(std::string_view));
void TerminalResizeForTests(int columns, int rows);
