/*
 * Supplies a ReadRetryCount that does nothing: it reads no variable and sets no count.
 */
#include "io/mdosio.h"

void ReadRetryCount() {}
