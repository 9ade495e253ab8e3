#pragma once
// Steps in a MultiMail already running under tmux (see multimail_session.h),
// from its area list in the "All Areas" mode, where the area of conference
// n is the (n + 2)-th row (after REPLY): its letters opened in turn, the
// offline configuration ('U' drops, 'S' adds), and quitting, which saves
// the reply packet. Each step waits for what it must show; the first that
// does not show is kept in Error with the screen.
#include <string>

#include "support/multimail_packet_check.h"
#include "support/multimail_session.h"

struct MultiMailSteps {
  MultiMailSession& Mm;
  const Budget& Time;
  std::string Error;
};

// The screen's rows, each ended by "\n".
std::string MultiMailScreen(const MultiMailSession& mm);
// Opens the area's letter list, then each of its first count letters in
// turn, back to the list after each; the list is left on the screen.
void OpenLettersOfArea(MultiMailSteps& s, int conference, const std::string& area, int count);
// Opens the area's letter list, then its letter at position (from 0),
// which is left on the screen.
void OpenLetter(MultiMailSteps& s, int conference, const std::string& area, int position);
// Back in the area list, the area highlighted and 'U' or 'S' pressed: its
// row then shows "-" or "+".
void ChangeArea(MultiMailSteps& s, int conference, bool add);
// Back to the area list and out: MultiMail saves the replies and ends.
void QuitMultiMail(MultiMailSteps& s);
