#include "support/conversion_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "console/console_text.h"
#include "console/screen.h"
#include "os/clock.h"
#include "os/dos_file.h"
#include "io/debug_output.h"
#include "io/memory_block.h"
#include "news/article_fields.h"
#include "news/body_run.h"
#include "news/message_writer.h"
#include "news/name_date.h"
#include "news/spool_scan.h"
#include "packet/control_dat.h"
#include "packet/message_file.h"
#include "packet/qwk_header.h"
#include "setup/conference_table.h"
#include "setup/config.h"
#include "run/run_sequence.h"
#include "support/in_process_run.h"

std::string CapturedFailureText;

namespace {
void Capture(std::string_view text) { CapturedFailureText += text; }
TextStream CaptureStream{Capture};

// Redirects the failure outputs; tests/support/output_reset.cpp puts them
// back after every test.
void CaptureFailureOutput() {
  debug_output = &CaptureStream;
  PlainErrorSink = Capture;
}
}  // namespace

void ResetConversionState() {
  ResetRunState();
  SetMemoryLimitForTests(0);
  UseSystemClock();
  CapturedFailureText.clear();
  CaptureFailureOutput();
}

void UseDirectories(const std::string& spool_dir, const std::string& work_dir) {
  // The slash is added here because MessagesPath is made by plain appending.
  Config.SpoolDir = spool_dir + "/";
  Config.WorkDir = work_dir + "/";
  MessagesPath = Config.WorkDir.Str() + "MESSAGES.DAT";
}

int RunToItsEnd(const std::function<void()>& steps) {
  int code = ExitCodeOf(steps);
  // -1 means the steps returned, and then the buffer and the file stay as the steps left them.
  if (code != -1) ReleaseWhatARunLeftOpen();
  return code;
}

int RunConversionSteps(bool write_control_dat) {
  return RunToItsEnd([&] {
    ConvertSpoolFiles();
    if (write_control_dat) WriteControlDat();
  });
}

ConvertedSpool::ConvertedSpool(const std::vector<std::pair<std::string, std::string>>& files) {
  std::filesystem::create_directory(SpoolDir);
  std::filesystem::create_directory(WorkDir);
  for (const auto& [name, bytes] : files) WriteFileBytes(SpoolDir + "/" + name, bytes);
  UseDirectories(SpoolDir, WorkDir);
  ExitCode = RunConversionSteps(false);
  Messages = ReadFileBytes(WorkDir + "/MESSAGES.DAT");
}

std::string Field(const std::string& header, std::size_t offset, std::size_t width) {
  return header.substr(offset, width);
}

std::vector<std::string> Subjects(const std::string& messages) {
  std::string problem;
  std::vector<std::string> subjects;
  for (const WalkedMessage& m : WalkBlockCounts(messages, &problem)) {
    std::string s = Field(m.Header, SubjectOffset, SubjectWidth);
    // Without a blank, find gives npos and substr keeps the whole field.
    subjects.push_back(s.substr(0, s.find(' ')));
  }
  EXPECT_EQ(problem, "");
  return subjects;
}

std::string FirstDifference(std::string_view expected, std::string_view actual) {
  std::size_t n = std::min(expected.size(), actual.size());
  std::size_t i = 0;
  while (i < n && expected[i] == actual[i]) ++i;
  // When one text is the beginning of the other, i equals the shorter size and only the sizes tell
  // them apart.
  if (i == n && expected.size() == actual.size()) return "";
  // Starts one full row before the one with the difference, on a multiple of 16. For i = 100, 84
  // rounds down to 80, so the rows are 80, 96 and 112 and the difference is in the second.
  std::size_t from = i >= 16 ? ((i - 16) & ~std::size_t{15}) : 0;
  auto dump = [&](std::string_view bytes) {
    std::ostringstream out;
    for (std::size_t row = from; row < std::min(bytes.size(), from + 48); row += 16) {
      char label[24];
      std::snprintf(label, sizeof label, "%08zx ", row);
      out << label;
      std::string text;
      for (std::size_t k = row; k < row + 16 && k < bytes.size(); ++k) {
        char hex[4];
        // The cast keeps a byte above 127 to two digits; a negative char would print as eight and
        // be cut to fit hex.
        std::snprintf(hex, sizeof hex, "%02x ", static_cast<unsigned char>(bytes[k]));
        out << hex;
        unsigned char c = static_cast<unsigned char>(bytes[k]);
        text += (c >= 32 && c < 127) ? static_cast<char>(c) : '.';
      }
      out << " |" << text << "|\n";
    }
    return out.str();
  };
  std::ostringstream out;
  out << "first difference at offset " << i << " (0x" << std::hex << i << std::dec << "); sizes expected "
      << expected.size() << ", actual " << actual.size() << "\nexpected:\n"
      << dump(expected) << "actual:\n"
      << dump(actual);
  return out.str();
}

void ExpectEveryBodyFormAgrees(const std::vector<std::pair<std::string, std::string>>& files,
                               std::size_t min_messages, int& compared) {
  std::string by_rules;
  // None must come first: its output is the reference for the other two forms. A call that passes
  // therefore adds 2 to compared.
  for (BodyBlocks blocks : {BodyBlocks::None, BodyBlocks::Narrow, BodyBlocks::Widest}) {
    SCOPED_TRACE(static_cast<int>(blocks));
    ResetConversionState();
    UseBodyBlocksForTests(blocks);
    ConvertedSpool run(files);
    // Put back before the checks, since a failing ASSERT leaves the function at once.
    UseBodyBlocksForTests(BodyBlocks::Widest);
    ASSERT_EQ(run.ExitCode, -1);
    if (blocks == BodyBlocks::None) {
      std::string fault;
      ASSERT_GE(WalkBlockCounts(run.Messages, &fault).size(), min_messages);
      ASSERT_EQ(fault, "");
      by_rules = run.Messages;
    } else {
      ASSERT_EQ(FirstDifference(by_rules, run.Messages), "");
      ++compared;
    }
  }
}
