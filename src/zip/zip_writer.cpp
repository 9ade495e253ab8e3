#include "zip/zip_writer.h"

#include <minizip/zip.h>

#include <ctime>

#include "os/temporary_file.h"

namespace {

voidpf OpenFile(voidpf opaque, const void* filename, int) {
  ZipOutput& out = *static_cast<ZipOutput*>(opaque);
  FileOpened created = CreateTemporary(static_cast<const char*>(filename));
  if (created.Error) {
    out.Error = created.Error;
    return nullptr;
  }
  out.Handle = created.Handle;
  out.Position = 0;
  return &out;
}

uLong ReadFile(voidpf, voidpf, void*, uLong) { return 0; }

// After the first failure nothing more reaches the file, but minizip is told
// that every write and seek went through: its own failure paths leak what it
// allocated, and the archive is thrown away in any case.
uLong WriteFile(voidpf, voidpf stream, const void* buffer, uLong size) {
  ZipOutput& out = *static_cast<ZipOutput*>(stream);
  if (!out.Error && !out.TooLarge && out.Position + size > ZipLimitBytes) out.TooLarge = true;
  if (!out.Error && !out.TooLarge) {
    if (FileDone written = WriteHandle(out.Handle, buffer, size); written.Error) out.Error = written.Error;
  }
  out.Position += size;
  return size;
}

ZPOS64_T TellFile(voidpf, voidpf stream) { return static_cast<ZipOutput*>(stream)->Position; }

long SeekFile(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  ZipOutput& out = *static_cast<ZipOutput*>(stream);
  if (out.Error || out.TooLarge) return 0;
  SeekFrom from = origin == ZLIB_FILEFUNC_SEEK_SET ? SeekFrom::Start : origin == ZLIB_FILEFUNC_SEEK_CUR ? SeekFrom::Current : SeekFrom::End;
  FileDone r = SeekHandle(out.Handle, static_cast<std::int64_t>(offset), from);
  if (r.Error) out.Error = r.Error;
  else out.Position = static_cast<std::uint64_t>(r.Bytes);
  return 0;
}

int CloseFile(voidpf, voidpf stream) {
  ZipOutput& out = *static_cast<ZipOutput*>(stream);
  OsError error = CloseHandle(out.Handle);
  out.Handle = -1;
  if (error && !out.Error) out.Error = error;
  return error ? -1 : 0;
}

int TestError(voidpf, voidpf) { return 0; }

bool Healthy(const ZipOutput& out, int rc) { return rc == ZIP_OK && !out.Error && !out.Failed && !out.TooLarge; }

}  // namespace

bool ZipCreate(ZipOutput& out, const std::string& path) {
  zlib_filefunc64_def calls{OpenFile, ReadFile, WriteFile, TellFile, SeekFile, CloseFile, TestError, &out};
  out = ZipOutput{};
  out.Zip = zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &calls);
  if (!out.Zip) out.Failed = true;
  return out.Zip != nullptr;
}

bool ZipBeginEntry(ZipOutput& out, const std::string& name, std::int64_t modified_seconds) {
  zip_fileinfo info{};
  std::time_t when = static_cast<std::time_t>(modified_seconds);
  std::tm local{};
  if (::localtime_r(&when, &local)) {
    info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
    info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
  }
  // raw 1: the bytes given are the deflate stream itself; zip64 0.
  int rc = zipOpenNewFileInZip2_64(out.Zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                   Z_DEFAULT_COMPRESSION, 1, 0);
  return Healthy(out, rc);
}

bool ZipPutDeflated(ZipOutput& out, const unsigned char* bytes, std::size_t count) {
  while (count > 0) {
    unsigned piece = count > (1u << 30) ? (1u << 30) : static_cast<unsigned>(count);
    if (!Healthy(out, zipWriteInFileInZip(out.Zip, bytes, piece))) return false;
    bytes += piece;
    count -= piece;
  }
  return true;
}

bool ZipEndEntry(ZipOutput& out, std::uint64_t size, std::uint32_t crc) {
  return Healthy(out, zipCloseFileInZipRaw64(out.Zip, size, crc));
}

bool ZipFinish(ZipOutput& out) {
  int rc = zipClose(out.Zip, nullptr);
  out.Zip = nullptr;
  return Healthy(out, rc);
}

void ZipAbandon(ZipOutput& out) {
  if (out.Zip) {
    // Nothing more reaches the file; minizip frees what it holds.
    out.Failed = true;
    zipClose(out.Zip, nullptr);
    out.Zip = nullptr;
  }
  if (out.Handle >= 0) {
    CloseHandle(out.Handle);
    out.Handle = -1;
  }
}

std::string ZipFailureReason(const ZipOutput& out) {
  if (out.TooLarge) return "it would pass 4 GiB, the most a zip archive without zip64 holds";
  if (out.Error) return OsErrorReason(out.Error);
  return "minizip reported an error";
}
