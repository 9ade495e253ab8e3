#include <gtest/gtest.h>

#include <cerrno>

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <random>
#include <string>
#include <vector>

#include "os/fault_seam.h"
#include "os/dos_file.h"
#include "support/scratch.h"
#include "zip/parallel_deflate.h"

namespace {

// Text of the kind a packet holds: words repeated at a distance, so that a
// chunk's window from the chunk before matters.
std::string SampleText(std::size_t size, unsigned seed) {
  static const char* const words[] = {"space ", "shuttle ", "orbit ", "launch ", "NASA ", "the ", "of ", "and ",
                                      "mission ", "crew ", "\r\n", "Re: ", "From: ", "telescope ", "1993 "};
  std::mt19937 random(seed);
  std::string text;
  text.reserve(size + 16);
  while (text.size() < size) text += words[random() % std::size(words)];
  text.resize(size);
  return text;
}

struct Collected {
  std::string Bytes;
  long FailAfter = -1;  // the sink says stop at this piece (counted from 0)
  long Pieces = 0;
};

bool Collect(void* context, const unsigned char* bytes, std::size_t count) {
  Collected& c = *static_cast<Collected*>(context);
  if (c.Pieces++ == c.FailAfter) return false;
  c.Bytes.append(reinterpret_cast<const char*>(bytes), count);
  return true;
}

// The raw deflate stream inflated; "(bad stream)" when zlib refuses it or
// finds bytes after its end.
std::string Inflate(const std::string& deflated, std::size_t expected) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return "(bad stream)";
  std::string out(expected + 1, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
  z.avail_in = static_cast<uInt>(deflated.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int rc = inflate(&z, Z_FINISH);
  bool whole = rc == Z_STREAM_END && z.avail_in == 0;
  out.resize(out.size() - z.avail_out);
  inflateEnd(&z);
  return whole ? out : "(bad stream)";
}

std::size_t SingleDeflateSize(const std::string& text, int level) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, text.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  std::size_t size = out.size() - z.avail_out;
  deflateEnd(&z);
  return size;
}

struct Deflated {
  DeflatedFile Result;
  Collected Sink;
};

Deflated DeflatePath(const std::string& path, std::uint64_t expected, long fail_after = -1) {
  Deflated d;
  d.Sink.FailAfter = fail_after;
  DosResult opened = DosOpenOrdinary(path);
  EXPECT_GE(opened.Value, 0) << path;
  if (opened.Value < 0) return d;
  d.Result = DeflateOpenFile(static_cast<int>(opened.Value), expected, Collect, &d.Sink);
  DosClose(static_cast<int>(opened.Value));
  return d;
}

struct PoolAtEnd {
  ~PoolAtEnd() {
    StopDeflatePool();
    BeforeFileReadHook = nullptr;
    ClearOsFaults();
  }
};

}  // namespace

// Every size that puts a chunk boundary somewhere else: none at all, inside
// the first chunk, exactly on it, one byte past it, and more chunks than
// there are slots in flight, so slots are reused with their windows.
TEST(ParallelDeflate, MakesOneStreamOfTheWholeFileAtEveryChunkBoundary) {
  PoolAtEnd at_end;
  ScratchDir dir;
  const std::size_t sizes[] = {0, 1, ZipChunkBytes - 1, ZipChunkBytes, ZipChunkBytes + 1, 3 * ZipChunkBytes + 17,
                               23 * ZipChunkBytes + 5};
  for (int threads : {1, 2, 7}) {
    StartDeflatePool({6, threads});
    for (std::size_t size : sizes) {
      SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(size) + " bytes");
      std::string text = SampleText(size, static_cast<unsigned>(size));
      WriteFileBytes(dir / "file", text);
      Deflated d = DeflatePath(dir / "file", size);
      ASSERT_EQ(d.Result.Error, "");
      EXPECT_EQ(d.Result.Bytes, size);
      EXPECT_EQ(d.Result.Deflated, d.Sink.Bytes.size());
      EXPECT_EQ(d.Result.Crc, static_cast<std::uint32_t>(
                                  ::crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(size))));
      EXPECT_TRUE(Inflate(d.Sink.Bytes, size) == text);
      if (size >= 2 * ZipChunkBytes) {
        // The windows keep the ratio of one deflate of the whole (a chunk
        // without its window would lose several per cent on this text).
        double single = static_cast<double>(SingleDeflateSize(text, 6));
        EXPECT_LE(static_cast<double>(d.Sink.Bytes.size()), single * 1.002) << "one deflate: " << single;
      }
    }
  }
}

// The chunks are the same whatever the number of threads, and so is the
// stream: an archive does not depend on the machine that made it. Other
// levels reach zlib.
TEST(ParallelDeflate, TheStreamDoesNotDependOnTheThreadsAndFollowsTheLevel) {
  PoolAtEnd at_end;
  ScratchDir dir;
  std::string text = SampleText(9 * ZipChunkBytes + 333, 7);
  WriteFileBytes(dir / "file", text);
  std::string first;
  for (int threads : {1, 3, 16}) {
    StartDeflatePool({6, threads});
    Deflated d = DeflatePath(dir / "file", text.size());
    ASSERT_EQ(d.Result.Error, "");
    if (first.empty()) first = d.Sink.Bytes;
    EXPECT_TRUE(d.Sink.Bytes == first) << threads << " threads";
  }
  std::size_t sizes[3];
  int levels[] = {0, 1, 9};
  for (int i = 0; i < 3; ++i) {
    StartDeflatePool({levels[i], 4});
    Deflated d = DeflatePath(dir / "file", text.size());
    ASSERT_EQ(d.Result.Error, "");
    EXPECT_TRUE(Inflate(d.Sink.Bytes, text.size()) == text) << "level " << levels[i];
    sizes[i] = d.Sink.Bytes.size();
  }
  EXPECT_GT(sizes[0], text.size()) << "level 0 stores";
  EXPECT_GT(sizes[1], sizes[2]);
  EXPECT_GT(sizes[1], first.size());
  EXPECT_LT(sizes[2], first.size());
}

// A file that changes under the packer is an error, never a stream of some
// of its bytes: it shrinks (the reads end early), it grows (bytes past the
// size it had), or a failed read or a sink that stops. Each time the pool is
// left ready for the next file, which comes out whole.
TEST(ParallelDeflate, AFileThatChangesOrCannotBeReadOrWrittenIsAnError) {
  PoolAtEnd at_end;
  ScratchDir dir;
  static std::string Path;
  static int Reads;
  Path = dir / "file";
  const std::string text = SampleText(12 * ZipChunkBytes + 9, 3);
  struct Case {
    const char* What;
    void (*Hook)();
    OsFault Fault;
    bool InjectFault;
    long SinkFailsAt;
    const char* Error;
  } cases[] = {
      {"shrinks", [] { if (++Reads == 3) ::truncate(Path.c_str(), 2 * ZipChunkBytes); }, {}, false, -1,
       "it shrank while it was packed"},
      {"grows", [] { if (++Reads == 3) { FILE* f = std::fopen(Path.c_str(), "ab"); std::fputs("more", f); std::fclose(f); } },
       {}, false, -1, "it grew while it was packed"},
      {"read fails", nullptr, {OsOp::Read, false, "file", 4, false, EIO}, true, -1, "cannot read it: "},
      {"sink stops", nullptr, {}, false, 2, "the archive could not be written"},
  };
  StartDeflatePool({6, 4});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    WriteFileBytes(Path, text);
    Reads = 0;
    BeforeFileReadHook = c.Hook;
    if (c.InjectFault) AddOsFault(c.Fault);
    Deflated d = DeflatePath(Path, text.size(), c.SinkFailsAt);
    BeforeFileReadHook = nullptr;
    ClearOsFaults();
    EXPECT_NE(d.Result.Error.find(c.Error), std::string::npos) << d.Result.Error;
    EXPECT_EQ(d.Result.SinkFailed, c.SinkFailsAt >= 0);

    WriteFileBytes(Path, text);
    Deflated again = DeflatePath(Path, text.size());
    ASSERT_EQ(again.Result.Error, "");
    EXPECT_TRUE(Inflate(again.Sink.Bytes, text.size()) == text);
  }
  // Rewritten in place to the same size while it was read: its time tells.
  WriteFileBytes(Path, text);
  BeforeFileReadHook = [] {
    if (++Reads == 2) {
      struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
      ::utimensat(AT_FDCWD, Path.c_str(), times, 0);
    }
  };
  Reads = 0;
  Deflated changed = DeflatePath(Path, text.size());
  BeforeFileReadHook = nullptr;
  EXPECT_EQ(changed.Result.Error, "it changed while it was packed");
}
