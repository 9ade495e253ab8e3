#include "os/archive_read.h"

#include <archive.h>
#include <archive_entry.h>
#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "os/dos_file.h"

namespace {

// libarchive and the dozen libraries it pulls in are opened at the first
// read of an archive, not at start-up: a "/IN" run never reads one, and
// loading them costs every run time and memory.
// Every function used is listed once here, typed from archive.h and looked
// up by the same name.
#define ZT_ARCHIVE_FUNCTIONS(X)                                          \
  X(archive_read_new) X(archive_read_free) X(archive_read_open1)         \
  X(archive_read_support_format_zip) X(archive_read_support_format_7zip) \
  X(archive_read_support_format_lha) X(archive_read_support_format_rar)  \
  X(archive_read_support_format_rar5) X(archive_read_support_format_tar) \
  X(archive_read_support_format_cab) X(archive_read_support_format_cpio) \
  X(archive_read_set_callback_data) X(archive_read_set_read_callback)    \
  X(archive_read_set_seek_callback) X(archive_read_set_skip_callback)    \
  X(archive_read_next_header) X(archive_read_data) X(archive_set_error)  \
  X(archive_error_string) X(archive_entry_pathname) X(archive_entry_filetype)

struct ArchiveLibrary {
  void* Handle = nullptr;
#define ZT_ARCHIVE_SLOT(name) decltype(&::name) name = nullptr;
  ZT_ARCHIVE_FUNCTIONS(ZT_ARCHIVE_SLOT)
#undef ZT_ARCHIVE_SLOT
};

// Debian's libarchive13.
constexpr const char* ArchiveSoname = "libarchive.so.13";

// Archives are read by the main thread only.
ArchiveLibrary Library;
std::string TestSoname;

template <typename Function>
bool Take(void* handle, const char* name, Function& slot) {
  slot = reinterpret_cast<Function>(dlsym(handle, name));
  return slot != nullptr;
}

// True when Library is loaded; else problem says why it could not be.
bool LoadArchiveLibrary(std::string& problem) {
  if (Library.Handle) return true;
  std::string soname = TestSoname.empty() ? ArchiveSoname : TestSoname;
  // Bound at once, so that a library of the wrong make fails here and not
  // half-way through a packet.
  void* handle = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    problem = "could not load " + soname + ": " + (why ? why : "unknown reason");
    return false;
  }
  ArchiveLibrary loaded;
  loaded.Handle = handle;
#define ZT_ARCHIVE_TAKE(name) &&Take(handle, #name, loaded.name)
  bool complete = true ZT_ARCHIVE_FUNCTIONS(ZT_ARCHIVE_TAKE);
#undef ZT_ARCHIVE_TAKE
  if (!complete) {
    const char* why = dlerror();
    problem = "could not load " + soname + ": " + (why ? why : "a function is missing");
    dlclose(handle);
    return false;
  }
  Library = loaded;
  return true;
}

struct Source {
  int Handle = -1;
  int Error = 0;
  std::vector<std::uint8_t> Buffer = std::vector<std::uint8_t>(64 * 1024);
};

la_ssize_t ReadCallback(archive* a, void* data, const void** block) {
  Source& s = *static_cast<Source*>(data);
  DosResult r = DosRead(s.Handle, s.Buffer.data(), s.Buffer.size());
  if (r.Value < 0) {
    s.Error = r.Error;
    Library.archive_set_error(a, EIO, "read error");
    return -1;
  }
  *block = s.Buffer.data();
  return static_cast<la_ssize_t>(r.Value);
}

la_int64_t SeekCallback(archive* a, void* data, la_int64_t offset, int whence) {
  Source& s = *static_cast<Source*>(data);
  int origin = whence == SEEK_SET ? DosFromStart : whence == SEEK_CUR ? DosFromCurrent : DosFromEnd;
  DosResult r = DosSeek(s.Handle, offset, origin);
  if (r.Value < 0) {
    s.Error = r.Error;
    Library.archive_set_error(a, EIO, "seek error");
    return ARCHIVE_FATAL;
  }
  return r.Value;
}

la_int64_t SkipCallback(archive* a, void* data, la_int64_t request) {
  Source& s = *static_cast<Source*>(data);
  DosResult here = DosSeek(s.Handle, 0, DosFromCurrent);
  if (here.Value < 0) return 0;  // libarchive reads over what it wanted skipped
  DosResult end = DosSeek(s.Handle, 0, DosFromEnd);
  if (end.Value < 0) {
    s.Error = end.Error;
    Library.archive_set_error(a, EIO, "seek error");
    return -1;
  }
  la_int64_t skip = std::min<la_int64_t>(request, end.Value - here.Value);
  if (DosSeek(s.Handle, here.Value + skip, DosFromStart).Value < 0) return 0;
  return skip;
}

std::string ProblemOf(archive* a, std::string_view fallback) {
  const char* text = Library.archive_error_string(a);
  return text && *text ? std::string(text) : std::string(fallback);
}

}  // namespace

void DosSetArchiveLibraryForTests(std::string_view soname) {
  TestSoname = soname;
  Library = ArchiveLibrary();
}

DosArchiveOutcome DosReadArchive(std::string_view path, const DosArchiveVisitor& visitor) {
  DosArchiveOutcome outcome;
  if (!LoadArchiveLibrary(outcome.Problem)) return outcome;
  DosResult opened = DosOpen(path, DosReadOnly);
  if (opened.Value < 0) {
    outcome.Error = opened.Error;
    return outcome;
  }
  Source source;
  source.Handle = static_cast<int>(opened.Value);
  archive* a = Library.archive_read_new();
  // Formats that read themselves from the archive's bytes alone; no filter
  // that would call an outside program, no mtree (it reads files named in it).
  Library.archive_read_support_format_zip(a);
  Library.archive_read_support_format_7zip(a);
  Library.archive_read_support_format_lha(a);
  Library.archive_read_support_format_rar(a);
  Library.archive_read_support_format_rar5(a);
  Library.archive_read_support_format_tar(a);
  Library.archive_read_support_format_cab(a);
  Library.archive_read_support_format_cpio(a);
  Library.archive_read_set_callback_data(a, &source);
  Library.archive_read_set_read_callback(a, ReadCallback);
  Library.archive_read_set_seek_callback(a, SeekCallback);
  Library.archive_read_set_skip_callback(a, SkipCallback);
  if (Library.archive_read_open1(a) != ARCHIVE_OK) {
    outcome.Problem = ProblemOf(a, "not an archive");
  } else {
    std::vector<std::uint8_t> chunk(64 * 1024);
    std::uint64_t unpacked = 0;
    for (;;) {
      archive_entry* entry = nullptr;
      int r = Library.archive_read_next_header(a, &entry);
      if (r == ARCHIVE_EOF) break;
      if (r < ARCHIVE_WARN) {
        outcome.Problem = ProblemOf(a, "damaged archive");
        break;
      }
      const char* name = Library.archive_entry_pathname(entry);
      std::string member = name ? name : "";
      bool wanted = Library.archive_entry_filetype(entry) == AE_IFREG && visitor.Wants(member);
      if (!wanted && visitor.MaxUnpackedBytes == 0) continue;
      bool failed = false;
      for (;;) {
        la_ssize_t n = Library.archive_read_data(a, chunk.data(), chunk.size());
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
    outcome.Error = source.Error;
    outcome.Problem.clear();
  }
  Library.archive_read_free(a);
  DosClose(source.Handle);
  return outcome;
}
