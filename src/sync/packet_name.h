#pragma once
// The name of a new packet in the output directory, beside the packets
// the reader holds: BBSID.QWK when no file of that name is there (in any
// letter case), else BBSID_NNNN.QWK with NNNN one above the highest number
// there (from 0002: BBSID.QWK is the first). The names sort in the order the
// packets were made ("." before "_", four digits), every reader that takes
// a ".QWK" lists them, and MultiMail names the replies after the BBS ID in
// the packet, not the file, so they still come back as BBSID.REP.
#include <string>
#include <vector>

// names: what the output directory holds.
std::string NewPacketName(const std::vector<std::string>& names, const std::string& bbs_id);
// Whether name is one that NewPacketName gives (in any letter case).
bool IsPacketName(const std::string& name, const std::string& bbs_id);
