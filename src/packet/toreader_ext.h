#pragma once
// TOREADER.EXT of a QWKE packet: one "AREA n flags" line for every
// conference. Conference 0 is Internet mail ("I"), every other one a Usenet
// group ("U"); both tell MultiMail that the text is Latin-1. A subscribed
// conference is flagged "a" (all its messages come); one the reader
// dropped is listed without it, with no messages, so that the reader can
// offer to add it back.
#include <string>
#include <vector>

// The text of the file, CR LF line ends; dropped: whether each conference
// (by number, 0 to the highest) is dropped.
std::string ToReaderExtText(int highest, const std::vector<bool>& dropped);
// Writes WorkDir + "TOREADER.EXT"; a failure stops the run.
void WriteToReaderExt(const std::vector<bool>& dropped);
