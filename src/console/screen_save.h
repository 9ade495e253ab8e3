#pragma once
// Saving the whole screen and the console state into a memory block, and
// putting everything back, so that a window over the display leaves no trace.
#include <cstddef>

#include "io/memory_block.h"

constexpr std::size_t ScreenSaveBytes = 21129;
constexpr std::size_t ScreenSaveCellBytes = 21120;

void SaveScreen(MemoryBlock& block);
void RestoreScreen(MemoryBlock& block);
