#include "setup/run_values.h"

RunValuesRecord RunValues;

void ResetRunValues() { RunValues = {}; }
