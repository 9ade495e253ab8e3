#pragma once
// qwksync --init: a new user's setup in one command. Into the user's
// configuration directory ($XDG_CONFIG_HOME/zt/, else ~/.config/zt/) go
// NAME.CFG (the twelve lines, with absolute directories), NAME.LST (the
// groups), NAME.NNTP (the server) and NAME.OUT (the replies' settings),
// with NAME.password (mode 0600) when a user is given; the spool, work,
// news and mail directories go under $XDG_DATA_HOME/zt/NAME/ (else
// ~/.local/share/zt/NAME/), the packets into ~/mmail/down/, where MultiMail
// looks for them. No file that exists is replaced: one that does stops the
// setup before anything is written. Then the server is tried once (TLS,
// authentication, each group); when that fails, what this setup wrote is
// removed again, so that the same command can be run once the fault is
// mended. Last, the next steps are printed.
#include "sync/setup_request.h"

// The exit code: 0 when set up, 1 when a file exists or the server failed.
int RunSetupInit(const SetupRequest& request);
