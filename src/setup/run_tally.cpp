/*
 * Holds the one tally of the run and sets it back to zero.
 */
#include "setup/run_tally.h"

RunTallyRecord RunTally;

void ResetRunTally() { RunTally = RunTallyRecord{}; }
