#include "news/spool_scan.h"

MemoryBlock SpoolBuffer = nullptr;

void ConvertSpoolFile(std::string_view) {}
