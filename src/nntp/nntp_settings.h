#pragma once
// The news server settings, CONFIG.NNTP beside the configuration (named as
// the conference list is, with ".NNTP" for ".LST"). Lines "key = value";
// lines whose first non-blank is "#" and blank lines are passed over. Keys:
//
//   server         host name or address (required)
//   port           1..65535; default 563 with tls = implicit, else 119
//   tls            implicit (default) | starttls | off
//   ca-file        PEM bundle trusted instead of the system's store
//   user           AUTHINFO USER name; needs password-file
//   password-file  the password on its first line; owned by the user running
//                  the program and with no permission for group or others;
//                  the settings file and its directory must then not be
//                  writable by group or others either
//   first-fetch    default 100: a group's first fetch takes only its newest N
//   max-per-group  default 1000 articles a group and run, oldest first
//   timeout        default 60 seconds, for the name lookup, connecting and
//                  every read; a whole status line must come within it, a data block
//                  within it and a second more for each 8 KiB it brings
//   compress       yes (default) | no: COMPRESS DEFLATE when the server offers it
//   max-article-size  default 64M: bytes (or with K or M) an article may
//                  have; a larger one is passed over with a warning
//   oversize       retry (default): such an article is named every run and
//                  stays to fetch (once max-article-size allows it);
//                  skip: named once, then marked done
//   packet         qwk (default) | qwke: the form of the packet qwksync makes
//
// Relative paths (ca-file, password-file) are taken from the settings file's
// own directory. Every fault ends the run with exit code 2 and one line
// "FILE:LINE: what is wrong" (or "FILE: ..." for a fault of no one line).
#include <string>
#include <string_view>

enum class NntpTls { Implicit, StartTls, Off };

struct NntpSettings {
  std::string Path;          // the settings file read
  std::string Server;        // required
  int Port = 0;              // 563 with Implicit, else 119, unless given
  NntpTls Tls = NntpTls::Implicit;
  std::string CaFile;        // empty: the system's trust store
  std::string User;          // empty: no AUTHINFO
  std::string PasswordFile;  // owner-only file, password on its first line
  long FirstFetch = 100;
  long MaxPerGroup = 1000;
  int TimeoutSeconds = 60;
  bool Compress = true;
  long MaxArticleSize = 64L << 20;
  bool SkipOversize = false;
  bool QwkePacket = false;  // packet = qwke
};

// CONFIG.NNTP's path for a configuration path (the ".LST" naming rule).
std::string NntpSettingsPathFor(std::string_view config_path);
// Reads and checks the file; on an unknown key, missing server, a value that
// does not read, or a password file not owner-only: ends the run with exit
// code 2 (EndRunWithMessage) and a message naming file, line and fault.
NntpSettings ReadNntpSettings(const std::string& path);
// The same checks on text already read (the fuzzer and table tests);
// path only names the file in messages and anchors relative paths.
NntpSettings ParseNntpSettings(const std::string& path, std::string_view text);
