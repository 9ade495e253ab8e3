#include "setup/run_tally.h"

RunTallyRecord RunTally;

void TallyMessage(std::uint16_t conference) {
  ++RunTally.MessagesWritten;
  if (conference <= MaxConferenceNumber && !RunTally.Received[conference]) {
    RunTally.Received[conference] = true;
    ++RunTally.ConferencesReceiving;
  }
}

void ResetRunTally() { RunTally = RunTallyRecord{}; }
