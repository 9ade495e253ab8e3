#pragma once
// CONTROL.DAT: the packet's issuing system, owner, time of making and the
// list of its conferences.
#include <string>

#include "base/bounded_text.h"

// n from 0 to 99 as two digits: 7 gives "07".
BoundedText<2> TwoDigits(int n);
// The clock's date as "MM-DD-YYYY".
BoundedText<10> DateText();
// The clock's time of day as "HH:MM:SS".
BoundedText<8> TimeText();

void WriteControlDat();
