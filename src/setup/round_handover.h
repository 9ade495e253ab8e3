#pragma once
// What qwksync hands the zt it runs, in the environment, so that plain zt
// keeps its places (BBSID.QWK and BBSID.REP in the output directory) while
// the round packs into a place of its own and converts reply packets saved
// elsewhere. Unset, or empty, a variable changes nothing.
#include <string>

// The packet's path: where "/IN" writes it and where "/OUT" reads the
// originals the replies answer.
inline constexpr const char* PacketPathVariable = "ZT_PACKET_PATH";
// The reply packet "/OUT" converts (and removes once converted).
inline constexpr const char* ReplyPacketVariable = "ZT_REPLY_PACKET";

// The handed path, else the output directory's BBSID.QWK.
std::string PacketPathForRun();
// The handed reply packet; "" when none was handed.
std::string ReplyPacketHandedOver();
