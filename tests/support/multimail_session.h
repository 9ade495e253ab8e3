#pragma once
// MultiMail, Debian's offline mail reader, driven under tmux as an
// independent reader of our packets: a private HOME with its own .mmailrc,
// a tmux server of its own (a unique -L socket) that is the only one ended.
// Every wait is bounded.
#include <functional>
#include <string>

#include "support/scratch.h"
#include "support/shell_run.h"

// Empty when mm and tmux can be run, else what is missing.
std::string MultiMailMissing();

struct MultiMailSession {
  ScratchDir Home;
  std::string Socket;
  bool Started = false;

  // Opens the packet at once (no packet list), in a 100x60 terminal.
  explicit MultiMailSession(const std::string& packet);
  ~MultiMailSession();
  MultiMailSession(const MultiMailSession&) = delete;
  MultiMailSession& operator=(const MultiMailSession&) = delete;

  std::string Screen();
  // Polls the screen until the test holds or timeout_ms has passed; returns
  // the last screen seen either way.
  std::string WaitFor(const std::function<bool(const std::string&)>& test, int timeout_ms = 10000);
  std::string WaitForText(const std::string& text, int timeout_ms = 10000);
  // tmux send-keys arguments, for example "Enter" or "-l sci.space".
  void Keys(const std::string& keys);
};
