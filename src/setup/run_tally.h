#pragma once
// What the "/IN" run did, counted as it goes, for the summary line of a
// plain-mode run.
#include <cstdint>

#include "setup/conference_table.h"

struct RunTallyRecord {
  std::uint32_t MessagesWritten = 0;  // not 16-bit: the true count
  std::uint32_t ConferencesReceiving = 0;
  std::uint32_t PersonalMessages = 0;  // records of PERSONAL.NDX
  std::uint32_t SpoolFilesPassedOver = 0;  // not opened: none of their articles written
  std::uint32_t SpoolFilesReadInPart = 0;  // a read failed: the rest of the file passed over
  bool Received[MaxConferenceNumber + 1] = {};
};

extern RunTallyRecord RunTally;

// One message of MESSAGES.DAT written, filed under the conference.
inline void TallyMessage(std::uint16_t conference) {
  ++RunTally.MessagesWritten;
  if (conference <= MaxConferenceNumber && !RunTally.Received[conference]) {
    RunTally.Received[conference] = true;
    ++RunTally.ConferencesReceiving;
  }
}
void ResetRunTally();
