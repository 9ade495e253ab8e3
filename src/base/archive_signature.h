#pragma once
// Archives told by their first bytes, so that a packet, a reply packet or a
// download saved among the spool files is never taken for articles: a
// spool file begins with "From " (or is empty), none of these does.
#include <cstddef>
#include <string_view>

// Enough of a file's start for every signature below.
inline constexpr std::size_t ArchiveSignatureBytes = 262;

// "zip", "7z", "gzip", "bzip2", "xz", "zstd", "rar", "lha", "arj", "zoo",
// "cab", "compress", "tar"; nullptr when the bytes begin no archive known.
const char* ArchiveKind(std::string_view head);
