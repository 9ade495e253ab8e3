#pragma once
// Reading the spool: each file is cut into articles, and every article with a
// complete header becomes one message of MESSAGES.DAT.
#include <cstdint>
#include <string_view>

#include "io/memory_block.h"

constexpr std::uint32_t SpoolBufferBytes = 65408;
// The read buffer of every spool file in turn, held for the whole "/IN" run.
extern MemoryBlock SpoolBuffer;

// Converts all articles of one spool file.
void ConvertSpoolFile(std::string_view path);
