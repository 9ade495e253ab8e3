#pragma once
// Reading the reply packet and the packet it answers from the output
// directory. Archives are read in-process; nothing is extracted to disk.
#include <cstddef>
#include <set>
#include <string>

#include "reply/original_packet.h"

// The message file of a reply packet is read into memory up to this size.
constexpr std::size_t MaxReplyMessageBytes = 64u << 20;
// All the members of a reply archive together unpack to at most this many
// bytes: the rest of an archive is read only to see that no second message
// file is in it.
constexpr std::uint64_t MaxReplyArchiveBytes = 2 * std::uint64_t{MaxReplyMessageBytes};
// CONTROL.DAT of a packet, likewise.
constexpr std::size_t MaxControlDatBytes = 1u << 20;

// The member member_name (letter case ignored) of the archive at path, or
// the file at path itself when it is no archive but that file (plain is
// true). Every failure ends the run with a message naming the path; so does
// an archive holding two such members (which of them would be the replies?).
std::string ReadReplyMessages(const std::string& path, const std::string& member_name, bool plain);
// The conferences of the packet at path and the originals named in wanted.
// A packet that cannot be read ends the run.
OriginalPacket ReadOriginalPacket(const std::string& path, const std::set<MessageKey>& wanted);
