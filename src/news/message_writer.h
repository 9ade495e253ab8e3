#pragma once
// Writes one article as one message of MESSAGES.DAT: a provisional header,
// the header copies and body lines, the fill of the last block, and the
// final header written in place.
#include <cstdint>
#include <string_view>

#include "base/bounded_text.h"
#include "packet/message_file.h"
#include "packet/qwk_header.h"

// The numbers of the message header, kept from one message to the next;
// its text fields are kept in the writer's QwkHeader itself.
struct MessageHeaderValues {
  std::uint16_t Conference = 0;
  BoundedText<7> ConferenceText;
  // Not cut to 16 bits: six digits hold the true count up to 999,999.
  std::uint32_t BlockCount = 0;
  BoundedText<7> MsgNumberText;  // set at the start of each article
  std::uint16_t MsgNumber = 0;    // the number MsgNumberText shows
};

struct MessageWriterRecord {
  MessageHeaderValues HeaderValues;
  // The header of the message being written: the fields of the message
  // begun last, the block count of the one finished last.
  QwkHeaderRecord QwkHeader;
  std::uint32_t HeaderPosition = 0;  // where that header stands in MESSAGES.DAT
  std::int32_t BodyBytes = 0;        // body bytes of the message being written
  // QwkHeader holds the fields of the message begun last (blanks before the
  // first), the block count of the message finished last and the kept
  // numbers: what a header built from all of them holds. Each message then
  // changes only its own fields in it.
  bool HeaderBuilt = false;
};

// One per process, as the DOS program wrote one MESSAGES.DAT a run; the hot
// loop reaches its fields at fixed addresses.
extern MessageWriterRecord Writer;

// The most blocks a message may take: the count field has six digits.
constexpr std::uint32_t MaxMessageBlocks = 999999;
constexpr std::int32_t MaxBodyBytes = (MaxMessageBlocks - 1) * 128;

// MsgNumberText and MsgNumber := PacketFiles.MessageCounter, counted up in place from the
// number before when that is the one held.
void SetMessageNumberText();
// leading: lines, each ended by "\n", written at the start of the body
// before the header copies (a QWKE packet's long fields).
void BeginMessage(std::string_view leading = {});
// One line and its line end; inline, as it is called for every body line.
// A failure stays in the stream; the next header or fill write finds it.
inline void WriteBodyLine(std::string_view line) {
  StreamWriteLine(PacketFiles.Messages, line, QwkLineEnd);
  Writer.BodyBytes += static_cast<std::int32_t>(line.size() + 1);
}
void FinishMessage();

// "Messages Processed: N -> group (conference)" of the message being
// finished on the status line.
void ShowStatus();

// Blank header fields and no message yet, as each run's MESSAGES.DAT
// begins.
void StartMessageWriter();
