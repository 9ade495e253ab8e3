#pragma once
// The console as a fresh process finds it: a blank screen of light grey on
// black, the whole screen as the text window, the cursor at the top left,
// no outside program run yet.

void ResetConsoleState();
