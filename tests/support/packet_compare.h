#pragma once
// Byte-for-byte comparison of packet files with a readable account of the
// first difference: its offset, a hex dump of both sides around it, and
// where it lies (message and header field or body line, index record).
#include <map>
#include <string>

// How CONTROL.DAT line 6, the time of the run, is compared: in full (both
// sides had the same clock) or only for its form MM-DD-YYYY, HH:MM:SS.
enum class TimeLine { Compared, FormOnly };

// Each returns "" when the files agree, else a description of the first
// difference. The free text of the packet header block of a new file is not
// compared; its fixed parts are.
std::string CompareMessagesDat(const std::string& actual, const std::string& expected);
std::string CompareControlDat(const std::string& actual, const std::string& expected, TimeLine time);
std::string CompareNdx(const std::string& name, const std::string& actual, const std::string& expected);

// File name -> contents of every file of a directory (ordinary files only).
std::map<std::string, std::string> ReadDirectoryFiles(const std::string& directory);

// MESSAGES.DAT, CONTROL.DAT and every *.NDX of the two sets: the same names,
// the same bytes. "" when they agree.
std::string ComparePacketFiles(const std::map<std::string, std::string>& actual,
                               const std::map<std::string, std::string>& expected, TimeLine time);
