// Every reader opens what qwkzip writes, with every byte as it was: Info-ZIP's
// unzip, libarchive's bsdtar, Python's zipfile and ZT's own reply-packet
// reader (libarchive in-process).
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "os/archive_read.h"
#include "support/scratch.h"
#include "support/shell_run.h"
#include "zip/parallel_deflate.h"

namespace {

// The files of a packet's kind, with the sizes that matter to the chunking:
// empty, exactly one chunk, one byte more, and a large file of text.
std::map<std::string, std::string> Fixture() {
  std::mt19937 random(5);
  auto text = [&](std::size_t size) {
    static const char* const words[] = {"comp.graphics ", "Subject: ", "\r\n", "the ", "polygon ", "render ", "42 "};
    std::string t;
    while (t.size() < size) t += words[random() % std::size(words)];
    t.resize(size);
    return t;
  };
  std::string noise(100000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  return {{"EMPTY.NDX", ""},
          {"ONE.NDX", text(ZipChunkBytes)},
          {"ONEMORE.NDX", text(ZipChunkBytes + 1)},
          {"MESSAGES.DAT", text(20 * ZipChunkBytes + 123)},
          {"NOISE.BIN", noise},
          {"CONTROL.DAT", "Home BBS\r\nSpringfield\r\n"}};
}

}  // namespace

TEST(QwkZipReaders, EveryReaderFindsEveryFileWithItsBytes) {
  ScratchDir tree;
  std::map<std::string, std::string> files = Fixture();
  for (const auto& [name, bytes] : files) WriteFileBytes(tree / ("work/" + name), bytes);
  std::string archive = tree / "P.QWK";
  for (const char* threads : {"1", "4"}) {
    SCOPED_TRACE(std::string("threads ") + threads);
    ShellResult made = RunShell(std::string("ZT_ZIP_THREADS=") + threads + " " + ShellQuote(ZT_QWKZIP_BINARY) + " " +
                                ShellQuote(archive) + " " + ShellQuote(tree / "work/*.*"));
    ASSERT_EQ(made.ExitCode, 0) << made.Err;

    ShellResult tested = RunShell("unzip -t " + ShellQuote(archive));
    EXPECT_EQ(tested.ExitCode, 0) << tested.Out << tested.Err;
    EXPECT_NE(tested.Out.find("No errors detected"), std::string::npos) << tested.Out;

    ShellResult listed = RunShell("bsdtar -tf " + ShellQuote(archive) + " | LC_ALL=C sort");
    EXPECT_EQ(listed.ExitCode, 0) << listed.Err;
    std::string names;
    for (const auto& entry : files) names += entry.first + "\n";
    EXPECT_EQ(listed.Out, names);

    // Python compares each member with the file it was made from, and
    // checks that each is deflated (testzip reads every CRC).
    ShellResult python = RunShell(
        "python3 -c '\n"
        "import os, sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "assert z.testzip() is None\n"
        "names = sorted(i.filename for i in z.infolist())\n"
        "assert names == sorted(os.listdir(sys.argv[2])), names\n"
        "for i in z.infolist():\n"
        "    assert i.compress_type == zipfile.ZIP_DEFLATED, i\n"
        "    assert z.read(i) == open(os.path.join(sys.argv[2], i.filename), \"rb\").read(), i.filename\n"
        "print(\"ok\")\n' " +
        ShellQuote(archive) + " " + ShellQuote(tree / "work"));
    EXPECT_EQ(python.Out, "ok\n") << python.Err;

    std::map<std::string, std::string> read;
    std::string current;
    ArchiveVisitor visitor;
    visitor.Wants = [&](std::string_view name) {
      current = std::string(name);
      read[current];
      return true;
    };
    visitor.Data = [&](const std::uint8_t* bytes, std::size_t count) {
      read[current].append(reinterpret_cast<const char*>(bytes), count);
      return true;
    };
    visitor.MemberEnd = [](std::string_view) {};
    ArchiveOutcome outcome = ReadArchive(archive, visitor);
    EXPECT_TRUE(outcome.Ok()) << outcome.Error << " " << outcome.Problem;
    EXPECT_EQ(read.size(), files.size());
    for (const auto& [name, bytes] : files) EXPECT_TRUE(read[name] == bytes) << name;
  }
}
