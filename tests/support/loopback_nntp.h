#pragma once
// The settings of a connection to a test's news server on loopback: plain
// (no TLS), the given deadline, named as a settings file path would name it.
#include <string>

#include "nntp/nntp_settings.h"

NntpSettings LoopbackNntpSettings(int port, int timeout_seconds, const std::string& path = "test.NNTP");
