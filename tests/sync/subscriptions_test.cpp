// The reader's requests applied to the list files of a setup, in-process:
// what each request does to CONFIG.LST and CONFIG.DRP, what is said, the
// door's letter in the spool, and a list that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "setup/config.h"
#include "setup/run_values.h"
#include "support/scratch.h"
#include "support/shell_run.h"
#include "sync/subscriptions.h"

namespace fs = std::filesystem;

namespace {
struct ListSetup {
  ScratchDir Root;
  std::string Config = Root / "HOMEBBS.CFG";
  ListSetup() {
    for (const char* dir : {"spool", "work", "qwk"}) fs::create_directory(Root / dir);
    WriteFileBytes(Config, "Home BBS\nSpringfield\n555-0100\nHOMEBBS\nJohn Doe\n" + (Root / "spool") + "/\n" +
                               (Root / "work") + "/\n" + (Root / "qwk") + "/\n\n\n\n\n");
    RunValues.ConfigPath = Config;
    ReadConfig();
  }
};

std::vector<std::string> SpoolFiles(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}
}  // namespace

TEST(Subscriptions, EachRequestChangesTheListsAndIsSaid) {
  ListSetup s;
  WriteFileBytes(s.Root / "HOMEBBS.LST", "sci.space\r\nrec.autos\r\n");
  WriteFileBytes(s.Root / "HOMEBBS.DRP", "alt.back\n");
  ReaderRequests asked;
  asked.Requests = {{DoorAsk::DropArea, 2, ""},           {DoorAsk::Subscribe, 0, "alt.back"},
                    {DoorAsk::Subscribe, 0, "sci.space"},  {DoorAsk::Unsubscribe, 0, "rec.autos"},
                    {DoorAsk::Unsubscribe, 0, "not.there"}, {DoorAsk::List, 0, "comp.*"}};
  asked.ByMessage = true;
  SubscriptionOutcome out = ApplySubscriptions(s.Config, asked);
  EXPECT_EQ(out.Error, "");
  ASSERT_EQ(out.Done.size(), 6u);
  // No packet to name conference 2; no news server set up to list from.
  EXPECT_EQ(out.Done[0], "Conference 2 is no group of the last packet.");
  EXPECT_EQ(out.Done[1], "Subscribed to alt.back.");
  EXPECT_EQ(out.Done[2], "Already subscribed to sci.space.");
  EXPECT_EQ(out.Done[3], "Unsubscribed from rec.autos.");
  EXPECT_EQ(out.Done[4], "Not subscribed to not.there.");
  EXPECT_EQ(out.Done[5].rfind("The groups matching comp.* could not be listed: ", 0), 0u) << out.Done[5];
  EXPECT_EQ(ReadFileBytes(s.Root / "HOMEBBS.LST"), "sci.space\r\nalt.back\r\n");
  EXPECT_EQ(ReadFileBytes(s.Root / "HOMEBBS.DRP"), "rec.autos\nnot.there\n");

  // The letter: one article of the spool, from the door to the user.
  std::vector<std::string> files = SpoolFiles(s.Root / "spool");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].rfind("zt-door-", 0), 0u);
  std::string letter = ReadFileBytes(s.Root / ("spool/" + files[0]));
  EXPECT_EQ(letter.rfind("From ZT ", 0), 0u);
  EXPECT_NE(letter.find("\nFrom: ZT\nTo: John Doe\nSubject: Your subscriptions\nDate: "), std::string::npos);
  EXPECT_NE(letter.find("\n\nConference 2 is no group of the last packet.\nSubscribed to alt.back.\n"),
            std::string::npos)
      << letter;

  // The offline configuration alone is answered by no letter.
  fs::remove(s.Root / ("spool/" + files[0]));
  asked.Requests = {{DoorAsk::Subscribe, 0, "rec.autos"}};
  asked.ByMessage = false;
  out = ApplySubscriptions(s.Config, asked);
  EXPECT_EQ(out.Error, "");
  EXPECT_EQ(ReadFileBytes(s.Root / "HOMEBBS.LST"), "sci.space\r\nalt.back\r\nrec.autos\r\n");
  EXPECT_EQ(ReadFileBytes(s.Root / "HOMEBBS.DRP"), "not.there\n");
  EXPECT_TRUE(SpoolFiles(s.Root / "spool").empty());
}

TEST(Subscriptions, AListThatCannotBeWrittenIsAFailure) {
  ListSetup s;
  fs::create_directory(s.Root / "HOMEBBS.LST");
  ReaderRequests asked;
  asked.Requests = {{DoorAsk::Subscribe, 0, "alt.new"}};
  SubscriptionOutcome out = ApplySubscriptions(s.Config, asked);
  EXPECT_NE(out.Error.find("cannot write " + (s.Root / "HOMEBBS.LST")), std::string::npos) << out.Error;
  EXPECT_TRUE(fs::is_directory(s.Root / "HOMEBBS.LST"));
  EXPECT_FALSE(fs::exists(s.Root / "HOMEBBS.DRP"));
  // A reply packet that does not read is said, and asks nothing.
  WriteFileBytes(s.Root / "qwk/HOMEBBS.REP", "not an archive");
  ReaderRequests bad = ReadReaderRequests(s.Root / "qwk/HOMEBBS.REP", "");
  EXPECT_NE(bad.Problem, "");
  EXPECT_TRUE(bad.Requests.empty());
}
