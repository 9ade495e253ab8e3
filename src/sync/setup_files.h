#pragma once
// The files and directories of a new setup (qwksync --init), as text: what
// setup_init.cpp writes, and what examples/ shows for a user "jane".
#include <string>
#include <vector>

#include "sync/setup_request.h"

struct SetupPaths {
  std::string ConfigDir;  // ~/.config/zt, no "/" at the end
  std::string DataDir;    // ~/.local/share/zt/NAME/, with "/"
  std::string SpoolDir, WorkDir, NewsDir, MailDir, OutputDir;  // each ending in "/"
  std::string ConfigFile, ListFile, NntpFile, OutFile, PasswordFile;
};

// What the setup learns of the user and the installation.
struct SetupFacts {
  std::string FullName;  // line 5 of the configuration
  std::string Archiver;  // qwkzip's installed path, line 11
  std::string From;      // the address of the replies (.OUT line 1)
};

struct SetupFile {
  std::string Path;
  std::string Text;
  unsigned Mode = 0644;
};

// config_dir: where the configuration goes; data_root: the directory that
// holds each setup's data directory; home: the user's (~/mmail/down/).
SetupPaths SetupPathsFor(const std::string& name, const std::string& config_dir, const std::string& data_root,
                         const std::string& home);
// NAME.CFG, NAME.LST, NAME.NNTP and NAME.OUT, in that order (the password
// file is the caller's: its text is read at the last moment).
std::vector<SetupFile> SetupFilesFor(const SetupRequest& request, const SetupPaths& paths, const SetupFacts& facts);
// The directories to make: spool, work, news, mail, output and the
// configuration directory.
std::vector<std::string> SetupDirectories(const SetupPaths& paths);
// Every path that must not exist yet: the files, the password file when a
// user is given, and the data directory.
std::vector<std::string> SetupTakenPaths(const SetupRequest& request, const SetupPaths& paths,
                                         const std::vector<SetupFile>& files);
