#include "support/loopback_nntp.h"

NntpSettings LoopbackNntpSettings(int port, int timeout_seconds, const std::string& path) {
  NntpSettings s;
  s.Path = path;
  s.Server = "127.0.0.1";
  s.Port = port;
  s.Tls = NntpTls::Off;
  s.TimeoutSeconds = timeout_seconds;
  return s;
}
