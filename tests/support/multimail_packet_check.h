#pragma once
// The check that MultiMail opens a packet as its files say: the area list
// shows every conference of CONTROL.DAT with the number of messages
// MESSAGES.DAT holds for it, and a message opened shows its header and its
// first body lines.
#include <chrono>
#include <string>

// The whole test, MultiMail's waits included, ends within a minute.
struct Budget {
  std::chrono::steady_clock::time_point End = std::chrono::steady_clock::now() + std::chrono::seconds(50);
  int LeftMs() const {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(End - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
  }
};


// packet: the .QWK file; unpacked: a directory its files were unzipped into.
void ExpectMultiMailShowsPacket(const std::string& packet, const std::string& unpacked, const Budget& budget);
