#pragma once
// What the index pass needs of each message, noted as the conversion
// finishes it, so that the pass need not read MESSAGES.DAT back: every run
// begins that file. Six bytes a message, kept in small pieces, so that
// memory grows evenly with the packet and is never copied.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "packet/qwk_header.h"

struct IndexFeedEntry {
  std::uint32_t Record = 0;  // of the message's header block, from 1
  std::uint16_t Conference = 0;
  bool Personal = false;  // to the user, by the sound of the name
  bool Cancel = false;    // a cancel: left out of the conference's index
};

// Starts noting (when noting, as the index is wanted) for the message file
// the run begins. user_name decides which messages are personal.
void StartIndexFeed(bool noting, std::string_view user_name);
// Notes the final header of the message whose header block is record.
void NoteIndexedMessage(std::uint32_t record, const QwkHeaderRecord& header);
std::size_t IndexFeedCount();
IndexFeedEntry IndexFeedAt(std::size_t i);
// Forgets the feed and gives back its memory; it notes no more.
void ClearIndexFeed();
