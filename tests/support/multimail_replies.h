#pragma once
// Replies written with MultiMail, as a user writes them: the packet opened
// under tmux, a letter of one area chosen from its letter list (or a new
// letter entered in an area), "R" to reply (the original's area, MultiMail's proposed To and subject, private
// or not), and an EDITOR script that puts the prepared text in place of the
// quoted letter. Quitting MultiMail saves the reply packet (the packet's
// name in lower case, ".rep") into the reply directory.
#include <string>
#include <vector>

struct MultiMailReply {
  int Position;      // the letter's place in its area's list, from 0 (number order)
  int Number;        // its message number, checked on the letter's screen
  bool Private;      // answered "Yes" to "Make letter private?"
  std::string Text;  // the bytes the editor writes, as typed on a Latin-1 console
};

struct MultiMailReplyRun {
  std::string Error;                // empty when every reply was written and saved
  std::vector<std::string> Quoted;  // what MultiMail gave the editor, per reply
};

struct MultiMailLetter {
  std::string To;       // typed in place of "All" (25 characters at most)
  std::string Subject;  // typed
  std::string Text;     // the bytes the editor writes
};

// Opens packet in MultiMail with reply_dir as its reply directory, writes the
// replies to letters of the area (its name in the area list) in turn, and
// quits; everything within budget_ms.
MultiMailReplyRun WriteMultiMailReplies(const std::string& packet, const std::string& reply_dir,
                                        const std::string& area, const std::vector<MultiMailReply>& replies,
                                        int budget_ms);

struct MultiMailSession;
// A reader's day in the session mm, whose HOME stays from day to day:
// MultiMail's packet directory set to packet_dir, its reply directory left
// at its default (~/mmail/up/), the packet opened, the letters at the
// positions reads of the area opened in turn (MultiMail marks each read),
// the replies written as above, and MultiMail quit (it writes its read
// marks into the packet and saves the replies).
MultiMailReplyRun SpendADayInMultiMail(MultiMailSession& mm, const std::string& packet, const std::string& packet_dir,
                                       const std::string& area, const std::vector<int>& reads,
                                       const std::vector<MultiMailReply>& replies, int budget_ms);
// MultiMail started in the session on packet ("" for its packet list of
// packet_dir); the screen once wanted shows ("" when it did not), and
// MultiMail ended there.
std::string MultiMailScreen(MultiMailSession& mm, const std::string& packet, const std::string& packet_dir,
                            const std::string& wanted, int budget_ms);

// Opens packet in MultiMail as above and enters a new letter ("E") in the
// area, the one area whose name the area filter finds with area's text.
MultiMailReplyRun WriteMultiMailLetter(const std::string& packet, const std::string& reply_dir,
                                       const std::string& area, const MultiMailLetter& letter, int budget_ms);
