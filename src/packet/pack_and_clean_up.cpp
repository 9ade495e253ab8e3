#include "packet/pack_and_clean_up.h"

void PackAndCleanUp() {}
void DeleteMatching(std::string_view) {}
