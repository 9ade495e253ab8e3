#include "os/archive_read.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "os/dos_error.h"
#include "os/files.h"

namespace {

struct Source {
  int Handle = -1;
  OsError Error;
  std::vector<std::uint8_t> Buffer = std::vector<std::uint8_t>(64 * 1024);
};

la_ssize_t ReadCallback(archive* a, void* data, const void** block) {
  Source& s = *static_cast<Source*>(data);
  FileDone r = ReadHandle(s.Handle, s.Buffer.data(), s.Buffer.size());
  if (r.Error) {
    s.Error = r.Error;
    archive_set_error(a, EIO, "read error");
    return -1;
  }
  *block = s.Buffer.data();
  return static_cast<la_ssize_t>(r.Bytes);
}

la_int64_t SeekCallback(archive* a, void* data, la_int64_t offset, int whence) {
  Source& s = *static_cast<Source*>(data);
  SeekFrom from = whence == SEEK_SET ? SeekFrom::Start : whence == SEEK_CUR ? SeekFrom::Current : SeekFrom::End;
  FileDone r = SeekHandle(s.Handle, offset, from);
  if (r.Error) {
    s.Error = r.Error;
    archive_set_error(a, EIO, "seek error");
    return ARCHIVE_FATAL;
  }
  return r.Bytes;
}

la_int64_t SkipCallback(archive* a, void* data, la_int64_t request) {
  Source& s = *static_cast<Source*>(data);
  FileDone here = SeekHandle(s.Handle, 0, SeekFrom::Current);
  if (here.Error) return 0;  // libarchive reads over what it wanted skipped
  FileDone end = SeekHandle(s.Handle, 0, SeekFrom::End);
  if (end.Error) {
    s.Error = end.Error;
    archive_set_error(a, EIO, "seek error");
    return -1;
  }
  la_int64_t skip = std::min<la_int64_t>(request, end.Bytes - here.Bytes);
  if (SeekHandle(s.Handle, here.Bytes + skip, SeekFrom::Start).Error) return 0;
  return skip;
}

std::string ProblemOf(archive* a, std::string_view fallback) {
  const char* text = archive_error_string(a);
  return text && *text ? std::string(text) : std::string(fallback);
}

}  // namespace

ArchiveOutcome ReadArchive(std::string_view path, const ArchiveVisitor& visitor) {
  ArchiveOutcome outcome;
  FileOptions options;
  options.Names = NameMatching::DosCase;
  FileOpened opened = OpenHandle(path, options);
  if (opened.Error) {
    outcome.Failure = opened.Error;
    // A directory is no file to DOS.
    outcome.Error = opened.Error.Errno == EISDIR ? DosAccessDenied : DosErrorOf(opened.Error);
    return outcome;
  }
  Source source;
  source.Handle = opened.Handle;
  archive* a = archive_read_new();
  // Formats that read themselves from the archive's bytes alone; no filter
  // that would call an outside program, no mtree (it reads files named in it).
  archive_read_support_format_zip(a);
  archive_read_support_format_7zip(a);
  archive_read_support_format_lha(a);
  archive_read_support_format_rar(a);
  archive_read_support_format_rar5(a);
  archive_read_support_format_tar(a);
  archive_read_support_format_cab(a);
  archive_read_support_format_cpio(a);
  archive_read_set_callback_data(a, &source);
  archive_read_set_read_callback(a, ReadCallback);
  archive_read_set_seek_callback(a, SeekCallback);
  archive_read_set_skip_callback(a, SkipCallback);
  if (archive_read_open1(a) != ARCHIVE_OK) {
    outcome.Problem = ProblemOf(a, "not an archive");
  } else {
    std::vector<std::uint8_t> chunk(64 * 1024);
    std::uint64_t unpacked = 0;
    for (;;) {
      archive_entry* entry = nullptr;
      int r = archive_read_next_header(a, &entry);
      if (r == ARCHIVE_EOF) break;
      if (r < ARCHIVE_WARN) {
        outcome.Problem = ProblemOf(a, "damaged archive");
        break;
      }
      const char* name = archive_entry_pathname(entry);
      std::string member = name ? name : "";
      bool wanted = archive_entry_filetype(entry) == AE_IFREG && visitor.Wants(member);
      if (!wanted && visitor.MaxUnpackedBytes == 0) continue;
      bool failed = false;
      for (;;) {
        la_ssize_t n = archive_read_data(a, chunk.data(), chunk.size());
        if (n == 0) break;
        if (n < 0) {
          outcome.Problem = ProblemOf(a, "damaged member");
          failed = true;
          break;
        }
        unpacked += static_cast<std::uint64_t>(n);
        if (visitor.MaxUnpackedBytes != 0 && unpacked > visitor.MaxUnpackedBytes) {
          outcome.Problem = "it unpacks to more than " + std::to_string(visitor.MaxUnpackedBytes >> 20) + " MiB";
          failed = true;
          break;
        }
        if (wanted && !visitor.Data(chunk.data(), static_cast<std::size_t>(n))) break;
      }
      if (wanted) visitor.MemberEnd(member);
      if (failed) break;
    }
  }
  if (source.Error) {
    outcome.Failure = source.Error;
    outcome.Error = DosErrorOf(source.Error);
    outcome.Problem.clear();
  }
  archive_read_free(a);
  CloseHandle(source.Handle);  // read only: nothing to lose
  return outcome;
}
