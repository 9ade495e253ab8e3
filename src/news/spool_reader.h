#pragma once
// The line reader of a spool file: lines are cut straight out of SpoolBuffer,
// which is refilled by one read of up to 65,408 bytes when it is used up.
// Line feed ends a line, carriage returns are dropped, byte 26 ends a line
// and, as the next unread byte, the file's data.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/bounded_text.h"
#include "news/spool_scan.h"

// The spool file being read (not cut: a cut path names a wrong file).
extern std::string SpoolPath;
// The line last read.
extern BoundedText<255> CurrentLine;

struct SpoolFileState {
  int Handle = -1;
  std::uint32_t Pos = 0;    // next unread byte of SpoolBuffer
  std::uint32_t Count = 0;  // bytes of SpoolBuffer that hold data
  bool DataEnded = false;   // the file gave no more bytes (or failed)
  int ReadError = 0;        // the DOS error of the read that failed, 0 none
};
extern SpoolFileState SpoolFile;

// Opens the file read-only over SpoolBuffer, if it is an ordinary file; the
// DOS error, 0 on success.
int OpenSpoolFile(std::string_view path);
void CloseSpoolFile();
// Puts the next line, at most capacity (255) characters, into CurrentLine.
void ReadSpoolLine(std::size_t capacity);
// The same line rules, the line stored at out (room for capacity bytes, of
// which bytes past the line's length may be overwritten); its length.
std::size_t ReadSpoolLineInto(char* out, std::size_t capacity);
// True when no byte can be read any more, or the next unread byte is 26.
// Asked after every line: the buffer is looked at in place, and refilled
// out of line only when it is used up.
bool SpoolAtEndAfterRefill();
inline bool SpoolAtEnd() {
  if (SpoolFile.Pos < SpoolFile.Count) return SpoolBuffer[SpoolFile.Pos] == 26;
  return SpoolAtEndAfterRefill();
}
