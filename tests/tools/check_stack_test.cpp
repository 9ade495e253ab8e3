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

struct IncludeCase {
  const char* File;
  const char* Line;
  bool Passes;
  const char* Says;  // part of the complaint when it fails
};

}  // namespace

TEST(CheckStack, TellsDownwardFromUpwardIncludes) {
  const IncludeCase cases[] = {
      {"io/a.cpp", "#include \"io/b.h\"", true, ""},
      {"io/a.cpp", "#include \"b.h\"", true, ""},
      {"run/a.cpp", "#include \"base/text.h\"", true, ""},
      {"news/a.h", "#include <vector>", true, ""},
      {"main.cpp", "#include \"run/run_sequence.h\"", true, ""},
      {"qwkzip_main.cpp", "#include \"run/x.h\"", true, ""},
      {"terminal/a.cpp", "#include \"console/x.h\"", false, "terminal includes \"console/x.h\" from console"},
      {"reply/a.cpp", "#include \"news/x.h\"", true, ""},
      {"base/a.cpp", "#include \"os/dos_file.h\"", false, "src/base/a.cpp:2: base includes \"os/dos_file.h\" from os"},
      {"packet/a.cpp", "  #  include \"news/name_date.h\"", false, "packet includes \"news/name_date.h\""},
      {"news/a.h", "#include \"reply/x.h\"", false, "news includes \"reply/x.h\" from reply"},
      {"io/a.cpp", "#include \"tools/x.h\"", false, "folder not in the stack"},
      {"extra/a.cpp", "#include \"base/text.h\"", false, "src/extra/a.cpp: folder not in the stack"},
      {"loose.cpp", "", false, "src/loose.cpp: folder not in the stack"},
  };
  for (const IncludeCase& c : cases) {
    ScratchDir root;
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

TEST(CheckStack, PassesOnTheSourceTree) {
  ShellResult r = CheckStack(ZT_SOURCE_DIR);
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
}
