#pragma once
// The last stage of the "/IN" run: the archiver packs the work directory into
// the QWK archive, then the work files are deleted.
#include <string_view>

void PackAndCleanUp();
// Deletes every ordinary file that the pattern matches; nothing is reported.
void DeleteMatching(std::string_view pattern);
