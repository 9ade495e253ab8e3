#pragma once
// The last stage of the "/IN" run: the archiver packs the work directory into
// the QWK archive, then the work files are deleted. When no archive was made
// (the archiver could not start, did not end normally with exit code 0, or
// left no archive, or left the one that stood there before it started) the
// run ends with exit code 1 after the clean-up, saying why, so that a script
// learns of it.
#include <string>
#include <vector>
#include <string_view>

#include "os/file_names.h"
#include "os/program_start.h"

// OutputDir + BbsId + ".QWK"
std::string ArchivePath();
// The archiver's two arguments, each whole (blanks in a directory split
// nothing): the archive to make, then WorkDir + "*.*", the files to put in
// it. Not cut to a DOS length.
std::vector<std::string> ArchiverArguments();

void PackAndCleanUp();
// The same with further work files of the packet (names in WorkDir).
void PackAndCleanUpWith(const std::vector<std::string>& more_files);
// Why the archiver made no packet, "" when it made one; ran: how it started
// and ended; before and after: the archive's stamp around its run.
std::string ArchiverFailure(const DosProgramOutcome& ran, const FileStamp& before, const FileStamp& after);
// Deletes every ordinary file that the pattern matches, in the directory that
// was searched (the pattern up to its last "/"); nothing is reported.
void DeleteMatching(std::string_view pattern);
