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

// The marks of a window of the buffer: a bit for each byte of 26 and below
// (line feed, carriage return, 26 and the rare control bytes), 64 bytes a
// word.
constexpr std::uint32_t MarkWords = 8;
constexpr std::uint32_t MarksBytes = 64 * MarkWords;

struct SpoolFileState {
  int Handle = -1;
  std::uint32_t Pos = 0;    // next unread byte of SpoolBuffer
  std::uint32_t Count = 0;  // bytes of SpoolBuffer that hold data
  bool DataEnded = false;   // the file gave no more bytes (or failed)
  int ReadError = 0;        // the DOS error of the read that failed, 0 none
  // The marks of the MarksBytes bytes of SpoolBuffer from MarksBase, kept
  // from one header line to the next; a base far past any position of the
  // buffer holds none.
  std::uint32_t MarksBase = 0x80000000u;
  std::uint64_t Marks[MarkWords] = {};
};

// What reading the spool changes during a run, in one record. One
// process-wide instance, as the converter's other records: the reader's
// lines are views into the one buffer, read in the hot loop without a
// context to pass. The buffer itself (SpoolBuffer) is not here: it is
// counted memory the run's ScopedBlock owns and frees.
struct SpoolReaderRecord {
  // The spool file being read (not cut: a cut path names a wrong file).
  std::string Path;
  // The line last read.
  BoundedText<255> CurrentLine;
  SpoolFileState File;
  // Body lines written for the current article.
  std::int32_t BodyLines = 0;
  // The current article would take MESSAGES.DAT past the packet's limit:
  // its message is not finished but discarded.
  bool ArticleLeftOut = false;
  // The body bytes that the current message may take before MESSAGES.DAT
  // passes the packet's limit.
  std::int64_t PacketRoom = 0;
};
extern SpoolReaderRecord SpoolReader;
// Closes any file left open and begins the record as a run does.
void ResetSpoolReader();

// Opens the file read-only over SpoolBuffer, if it is an ordinary file; the
// DOS error, 0 on success.
int OpenSpoolFile(std::string_view path);
void CloseSpoolFile();
// Puts the next line, at most capacity (255) characters, into SpoolReader.CurrentLine.
void ReadSpoolLine(std::size_t capacity);
// The next line of at most 255 characters by the same rules, not copied: a
// view of SpoolBuffer where the line lies there whole, holding no carriage
// return or 26 (as header lines do), else of SpoolReader.CurrentLine. Valid until the
// next read. Inline where the line ends among marks already found.
std::string_view ReadSpoolLineViewFindingMarks();
// The line that ends at the first mark from start within the window, if
// that is a line feed within 255 characters: the line's end, else npos.
inline std::uint32_t MarkedLineEnd(const SpoolFileState& f, std::uint32_t start) {
  const std::uint32_t offset = start - f.MarksBase;
  std::uint32_t word = offset / 64;
  std::uint64_t bits = f.Marks[word] >> (offset % 64) << (offset % 64);
  while (bits == 0) {
    if (++word == MarkWords) return UINT32_MAX;
    bits = f.Marks[word];
  }
  const std::uint32_t end = f.MarksBase + 64 * word + static_cast<std::uint32_t>(__builtin_ctzll(bits));
  return end - start < 255 && SpoolBuffer[end] == '\n' ? end : UINT32_MAX;
}

inline std::string_view ReadSpoolLineView() {
  SpoolFileState& f = SpoolReader.File;
  const std::uint32_t start = f.Pos;
  if (start - f.MarksBase < MarksBytes) {
    const std::uint32_t end = MarkedLineEnd(f, start);
    if (end != UINT32_MAX) {
      f.Pos = end + 1;
      return {reinterpret_cast<const char*>(SpoolBuffer) + start, end - start};
    }
  }
  return ReadSpoolLineViewFindingMarks();
}
// True when no byte can be read any more, or the next unread byte is 26.
// Asked after every line: the buffer is looked at in place, and refilled
// out of line only when it is used up.
bool SpoolAtEndAfterRefill();
inline bool SpoolAtEnd() {
  if (SpoolReader.File.Pos < SpoolReader.File.Count) return SpoolBuffer[SpoolReader.File.Pos] == 26;
  return SpoolAtEndAfterRefill();
}
