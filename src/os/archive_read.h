#pragma once
// Reading members of an archive (zip, 7z, lha, rar, tar, cab, cpio) in-process
// with libarchive. The archive's bytes come through the file interface
// (files.h; the name matched as DOS matches it), so the fault seam reaches
// these reads as any other. Nothing is extracted to
// disk and no outside program runs: only formats and filters that libarchive
// decodes itself are enabled.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "os/os_error.h"

struct ArchiveVisitor {
  // For each member: true when its data is wanted.
  std::function<bool(std::string_view member_name)> Wants;
  // The data of a wanted member, chunk by chunk; false stops reading it.
  std::function<bool(const std::uint8_t* bytes, std::size_t count)> Data;
  // After the last chunk of a wanted member (also when Data stopped it).
  std::function<void(std::string_view member_name)> MemberEnd;
  // When not 0: the data of every member counts against this many bytes in
  // all, and the members not wanted are read and dropped (none is passed
  // over unread, so every member's name is seen at the cost of its data
  // alone); past the cap the read stops with the Problem "it unpacks to
  // more than N MiB". When 0, members not wanted are skipped.
  std::uint64_t MaxUnpackedBytes = 0;
};

struct ArchiveOutcome {
  OsError Failure;      // a failed open, read or seek of the file
  int Error = 0;        // the same as its DOS code (DosErrorOf), for the converter; 0 else
  std::string Problem;  // why the archive could not be read ("" when it could)
  bool Ok() const { return Error == 0 && Problem.empty(); }
};

ArchiveOutcome ReadArchive(std::string_view path, const ArchiveVisitor& visitor);
