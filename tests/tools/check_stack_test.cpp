#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/scratch.h"
#include "support/shell_run.h"

namespace fs = std::filesystem;

namespace {

ShellResult CheckStack(const fs::path& root) {
  return RunShell(ShellQuote(ZT_SOURCE_DIR "/scripts/check-stack") + " " + ShellQuote(root.string()));
}

void CopyTable(const fs::path& root) {
  fs::create_directories(root / "cmake");
  fs::copy_file(ZT_SOURCE_DIR "/cmake/folder_graph.txt", root / "cmake/folder_graph.txt");
}

struct IncludeCase {
  const char* File;
  const char* Line;
  bool Passes;
  // Left empty in the passing rows, where it is not looked at.
  const char* Says;  // part of the complaint when it fails
};

}  // namespace

TEST(CheckStack, TellsAllowedFromRefusedIncludes) {
  const IncludeCase cases[] = {
      {"io/a.cpp", "#include \"io/b.h\"", true, ""},
      {"io/a.cpp", "#include \"b.h\"", true, ""},
      {"run/a.cpp", "#include \"base/text.h\"", true, ""},
      {"news/a.h", "#include <vector>", true, ""},
      {"main.cpp", "#include \"run/run_sequence.h\"", true, ""},
      {"qwkzip_main.cpp", "#include \"run/x.h\"", true, ""},
      {"terminal/a.cpp", "#include \"console/x.h\"", false, "terminal includes \"console/x.h\" from console"},
      {"base/a.cpp", "#include \"os/dos_file.h\"", false, "src/base/a.cpp:2: base includes \"os/dos_file.h\" from os"},
      {"packet/a.cpp", "  #  include \"news/name_date.h\"", false, "packet includes \"news/name_date.h\""},
      {"news/a.h", "#include \"reply/x.h\"", false, "news includes \"reply/x.h\" from reply"},
      // The branches: the screen is the converter's alone, and of the
      // converter's folders only those the network programs use.
      {"setup/a.cpp", "#include \"console/message_box.h\"", false, "setup includes \"console/message_box.h\" from console"},
      {"reply/a.cpp", "#include \"terminal/keyboard.h\"", false, "reply includes \"terminal/keyboard.h\""},
      {"reply/a.cpp", "#include \"news/x.h\"", false, "reply includes \"news/x.h\" from news"},
      {"news/a.cpp", "#include \"nntp/x.h\"", false, "news includes \"nntp/x.h\" from nntp"},
      {"nntp/a.cpp", "#include \"setup/config.h\"", false, "nntp includes \"setup/config.h\""},
      {"zip/a.cpp", "#include \"io/bufio.h\"", false, "zip includes \"io/bufio.h\" from io; it may include base os"},
      {"post/a.cpp", "#include \"reply/reply_settings.h\"", true, ""},
      {"sync/a.cpp", "#include \"fetch/spool_lock.h\"", true, ""},
      {"fetch/a.cpp", "#include \"post/x.h\"", false, "fetch includes \"post/x.h\" from post"},
      // The DOS adapter is included by the platform layer and io alone: the
      // converter's other folders go through io's door to it, the network
      // side, the archiver and every program's main use the file interface.
      {"io/a.cpp", "#include \"os/dos_file.h\"", true, ""},
      {"os/a.cpp", "#include \"dos_error.h\"", true, ""},
      {"news/a.cpp", "#include \"io/dos_calls.h\"", true, ""},
      {"run/a.cpp", "#include \"io/wildcard_search.h\"", true, ""},
      {"sync/a.cpp", "#include \"os/files.h\"", true, ""},
      {"run/a.cpp", "#include \"os/dir_search.h\"", false, "src/run/a.cpp:2: run includes \"os/dir_search.h\", the DOS adapter, which only io and os may include"},
      {"packet/a.h", "#include \"os/dos_file.h\"", false, "packet includes \"os/dos_file.h\", the DOS adapter"},
      {"setup/a.cpp", "#include \"os/dos_error.h\"", false, "setup includes \"os/dos_error.h\", the DOS adapter"},
      {"terminal/a.cpp", "#include \"os/dos_file.h\"", false, "terminal includes \"os/dos_file.h\", the DOS adapter"},
      {"fetch/a.cpp", "#include \"os/dos_error.h\"", false, "src/fetch/a.cpp:2: fetch includes \"os/dos_error.h\", the DOS adapter"},
      {"zip/a.h", "#include \"os/dir_search.h\"", false, "zip includes \"os/dir_search.h\", the DOS adapter"},
      {"post/a.cpp", "#include \"os/dos_file.h\"", false, "post includes \"os/dos_file.h\""},
      {"main.cpp", "#include \"os/dos_file.h\"", false, "src/main.cpp:2: zt includes \"os/dos_file.h\", the DOS adapter"},
      {"qwksync_main.cpp", "#include \"os/dos_file.h\"", false, "src/qwksync_main.cpp:2: qwksync includes \"os/dos_file.h\""},
      {"io/a.cpp", "#include \"tools/x.h\"", false, "folder not in the table of folders"},
      {"extra/a.cpp", "#include \"base/text.h\"", false, "src/extra/a.cpp: folder not in the table of folders"},
      {"loose.cpp", "", false, "src/loose.cpp: folder not in the table of folders"},
  };
  for (const IncludeCase& c : cases) {
    ScratchDir root;
    CopyTable(root.Path);
    fs::path file = fs::path(root.Path) / "src" / c.File;
    fs::create_directories(file.parent_path());
    WriteFileBytes(file, std::string("// a file\n") + c.Line + "\n");
    ShellResult r = CheckStack(root.Path);
    EXPECT_EQ(r.ExitCode, c.Passes ? 0 : 1) << c.File << ": " << c.Line << "\n" << r.Err;
    if (!c.Passes) {
      EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
    }
  }
}

TEST(CheckStack, RefusesATableThatCannotHold) {
  struct TableCase {
    const char* Table;
    const char* Says;
  } cases[] = {
      {"base:\nos: base io\nio: base os\n", "the folders include one another in a circle: io -> os -> io"},
      {"base:\nos: base screen\n", "os may include screen, which is not in the table"},
      {"base:\nos: base\nos: base\n", "expected \"folder: folders\" once for each folder"},
      {"base\n", "expected \"folder: folders\""},
      {"base:\nos: base\ndos-adapter: os io\n", "dos-adapter names io, which is not in the table"},
  };
  for (const TableCase& c : cases) {
    ScratchDir root;
    fs::create_directories(fs::path(root.Path) / "cmake");
    fs::create_directories(fs::path(root.Path) / "src/base");
    WriteFileBytes(fs::path(root.Path) / "cmake/folder_graph.txt", c.Table);
    WriteFileBytes(fs::path(root.Path) / "src/base/a.cpp", "// a file\n");
    ShellResult r = CheckStack(root.Path);
    EXPECT_EQ(r.ExitCode, 1) << c.Table;
    EXPECT_NE(r.Err.find(c.Says), std::string::npos) << c.Table << r.Err;
  }
}

TEST(CheckStack, PassesOnTheSourceTree) {
  ShellResult r = CheckStack(ZT_SOURCE_DIR);
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
}
