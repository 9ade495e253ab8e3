#pragma once
// What a "/IN" run makes sure of before it writes anything: values that can
// name its files, directories that are there, and no other run on the same
// work directory. Each failure stops the run with its message (exit code 1).
#include <string_view>

// True when the identifier can be the archive's file name: not empty, no
// "/", "\" or byte of 32 or below, not beginning with ".".
bool IsUsablePacketIdentifier(std::string_view id);
void CheckPacketIdentifier();
// The spool, work and output directories: present, and written with the
// final "/" that file names are joined to.
void CheckRunDirectories();
// The exclusive lock on the work directory, held to the end of the process.
void LockWorkDirectory();
