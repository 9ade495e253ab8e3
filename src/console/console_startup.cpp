#include "console/console_startup.h"

void StartConsole() {}
void StopConsole() {}
