#include "base/run_end.h"

void EndRun(int exit_code) { throw RunEnded{exit_code}; }
