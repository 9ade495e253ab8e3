#include "run/run_sequence.h"

void StartUp() {}
void RunSequence() {}
void ShutDown() {}
