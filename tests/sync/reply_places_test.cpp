#include "sync/reply_places.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/scratch.h"

namespace {

void Dated(const std::string& path, long seconds) {
  struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

}  // namespace

// The settings name one directory a line; comments and blank lines are
// passed over, CR LF lines read, relative ones taken from the configuration's
// directory, and every one ends with "/".
TEST(ReplyPlaces, SettingsNameDirectoriesRelativeToTheConfiguration) {
  EXPECT_EQ(ParseReplyDirs("# a comment\n\n  /abs/up  \r\nrel\n../other/\rlast", "/etc/zt/"),
            (std::vector<std::string>{"/abs/up/", "/etc/zt/rel/", "/etc/zt/../other/", "/etc/zt/last/"}));
  EXPECT_TRUE(ParseReplyDirs("", "/etc/zt/").empty());
  ScratchDir dir;
  WriteFileBytes(dir / "HOMEBBS.CFG", "");
  ReplyPlaces places = ReplyDirectories(dir / "HOMEBBS.CFG", dir / "out", "/home/jane");
  EXPECT_EQ(places.Dirs, (std::vector<std::string>{dir / "out/", "/home/jane/mmail/up/"}));
  WriteFileBytes(dir / "HOMEBBS.REPLIES", "saved\n");
  places = ReplyDirectories(dir / "HOMEBBS.CFG", dir / "out/", "");
  EXPECT_EQ(places.Dirs, (std::vector<std::string>{dir / "out/", dir.Path + "/saved/"}));
  EXPECT_EQ(places.Error, "");
}

// BBSID.REP in any letter case in every directory, a plain BBSID.MSG in the
// output directory only; one file reached twice (the reader's directory is
// the output directory) is converted once; the oldest first.
TEST(ReplyPlaces, FindsEachReplyPacketOnceOldestFirst) {
  ScratchDir root;
  for (const char* d : {"out", "up", "other"}) MakeDirectory(root / d);
  struct File {
    std::string Path;
    long Time;
    bool Found;
  } files[] = {
      {root / "out/HOMEBBS.REP", 300, true},   {root / "out/HOMEBBS.MSG", 100, true},
      {root / "up/homebbs.rep", 200, true},    {root / "up/HOMEBBS.MSG", 50, false},
      {root / "up/OTHER.REP", 10, false},      {root / "other/HomeBbs.Rep", 400, true},
  };
  for (const File& f : files) {
    WriteFileBytes(f.Path, "x");
    Dated(f.Path, f.Time);
  }
  MakeDirectory(root / "up/HOMEBBS.REP");  // a directory of that name is no packet
  std::vector<std::string> found =
      FindReplyPackets({root / "out/", root / "up/", root / "other/", root / "out/", root / "missing/"}, "HOMEBBS");
  EXPECT_EQ(found, (std::vector<std::string>{root / "out/HOMEBBS.MSG", root / "up/homebbs.rep",
                                             root / "out/HOMEBBS.REP", root / "other/HomeBbs.Rep"}));
}

// The replies answer the packet the reader closed last: the newest of the
// round's packets by time, a file of such a name that is no archive passed
// over.
TEST(ReplyPlaces, RepliesAnswerTheNewestPacket) {
  ScratchDir out;
  const std::string zip("PK\x03\x04", 4);
  EXPECT_EQ(PacketAnswered(out.Path + "/", "HOMEBBS"), "");
  struct File {
    const char* Name;
    std::string Bytes;
    long Time;
  } files[] = {{"HOMEBBS.QWK", zip, 300}, {"HOMEBBS_0002.QWK", zip, 200}, {"HOMEBBS_0003.QWK", "not one", 400},
               {"OTHER.QWK", zip, 500}};
  for (const File& f : files) {
    WriteFileBytes(out / f.Name, f.Bytes);
    Dated(out / f.Name, f.Time);
  }
  EXPECT_EQ(PacketAnswered(out.Path + "/", "HOMEBBS"), out / "HOMEBBS.QWK");
  Dated(out / "HOMEBBS_0002.QWK", 350);
  EXPECT_EQ(PacketAnswered(out.Path + "/", "HOMEBBS"), out / "HOMEBBS_0002.QWK");
}
