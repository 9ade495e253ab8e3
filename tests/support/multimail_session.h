#pragma once
// MultiMail, Debian's offline mail reader, driven under tmux as an
// independent reader of our packets: a private HOME with its own .mmailrc,
// and a tmux server of its own (TmuxSession's unique -L socket), the only
// one that is ended.
#include <string>
#include <utility>
#include <vector>

#include "support/scratch.h"
#include "support/tmux.h"

// Empty when mm and tmux can be run, else what is missing.
std::string MultiMailMissing();

struct MultiMailSession {
  ScratchDir Home;
  TmuxSession Terminal;
  std::string Error;  // why it could not be started; empty when it runs
};

// Writes the private .mmailrc (no colours, every area and letter shown, in
// number order, and the further settings, each a keyword of .mmailrc and its
// value) and opens the packet at once, without the packet list (with
// packet "", the packet list), in a 100x60 terminal. A session may be
// started again once MultiMail ended: the HOME stays. wrapper: a command
// that runs mm (such as luit for a Latin-1 terminal), "" for none; columns:
// the terminal's width.
void StartMultiMail(MultiMailSession& mm, const std::string& packet,
                    const std::vector<std::pair<std::string, std::string>>& settings = {},
                    const std::string& wrapper = "", int columns = 100);

// A Latin-1 text as a UTF-8 terminal shows it (MultiMail writes the
// packet's bytes, and the terminal's converter turns them into UTF-8).
std::string Utf8FromLatin1(const std::string& text);
