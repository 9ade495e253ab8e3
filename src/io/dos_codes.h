#pragma once
// The converter's door to the DOS error codes (os/dos_error.h): the codes its
// screen and report lines quote, the code of a failure of the file interface
// (DosErrorOf) and the short reason shown for a code (DosErrorReason). The
// converter's folders take them from here; only src/os and src/io include the
// DOS adapter itself (scripts/check-stack holds them to it).
#include "os/dos_error.h"
