#include "run/run_sequence.h"

void ConvertArticles() {}
