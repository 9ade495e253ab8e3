#include "support/console_reset.h"

#include "console/console_text.h"
#include "console/screen.h"

void ResetConsoleState() {
  ResetScreen();
  ResetTextDriver();
}
