#pragma once
// Writes one article as one message of MESSAGES.DAT: a provisional header,
// the header copies and body lines, the fill of the last block, and the
// final header written in place.
#include <cstdint>
#include <string_view>

#include "base/bounded_text.h"
#include "packet/message_file.h"
#include "packet/qwk_header.h"

// The values of the message header, kept from one message to the next.
struct MessageHeaderValues {
  BoundedText<25> FromName;
  BoundedText<25> ToName;
  BoundedText<25> Subject;
  BoundedText<8> Date;
  BoundedText<5> Time;
  std::uint16_t Conference = 0;
  BoundedText<7> ConferenceText;
  // Not cut to 16 bits: six digits hold the true count up to 999,999.
  std::uint32_t BlockCount = 0;
  BoundedText<7> MsgNumberText;  // set at the start of each article
  std::uint16_t MsgNumber = 0;    // the number MsgNumberText shows
};

extern MessageHeaderValues HeaderValues;
extern QwkHeaderRecord QwkHeader;
extern std::uint32_t HeaderPosition;
extern std::int32_t BodyBytes;

// The most blocks a message may take: the count field has six digits.
constexpr std::uint32_t MaxMessageBlocks = 999999;
constexpr std::int32_t MaxBodyBytes = (MaxMessageBlocks - 1) * 128;

void WriteMessageHeader();
// MsgNumberText and MsgNumber := MessageCounter, counted up in place from the
// number before when that is the one held.
void SetMessageNumberText();
void BeginMessage();
// One line and its line end; inline, as it is called for every body line.
// A failure stays in the stream; the next header or fill write finds it.
inline void WriteBodyLine(std::string_view line) {
  StreamWriteLine(MessageFile, line, QwkLineEnd);
  BodyBytes += static_cast<std::int32_t>(line.size() + 1);
}
void FinishMessage();

// Tests: the values of a fresh run.
void ResetMessageWriterForTests();
