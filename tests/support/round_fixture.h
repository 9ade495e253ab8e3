#pragma once
// qwksync installed as a user has it, for whole-round tests: a bin directory
// holding copies of zt and qwksync (so that the round runs the zt beside
// it) and a qwkfetch, the configuration HOMEBBS with its list, the OUT
// settings (news and mail directories) and the directories it names, and
// the real archiver (qwkzip), so that the packet can be opened.
//
// The qwkfetch is the real one when the tests hand it in, or a stand-in
// that moves the files of Feed into the spool (the count of their "From "
// lines is its summary) and fails (exit 3) when the round did not hand it
// the spool's lock while holding it.
#include <string>
#include <vector>

#include "support/qwk_packet_reader.h"
#include "support/scratch.h"
#include "support/shell_run.h"

struct RoundTree {
  ScratchDir Root;
  std::string Bin = Root / "bin";
  std::string Config = Root / "bin/HOMEBBS.CFG";
  std::string Spool = Root / "spool";
  std::string Work = Root / "work";
  std::string Out = Root / "qwk";
  std::string News = Root / "news";
  std::string Mail = Root / "mail";
  std::string Feed = Root / "feed";  // what the stand-in qwkfetch brings in
  std::string Qwk = Root / "qwk/HOMEBBS.QWK";  // the first packet
  std::string Home = Root / "home";           // the round's HOME
  std::string Up = Root / "home/mmail/up";    // MultiMail's default reply directory in it
  RoundTree(const RoundTree&) = delete;
  RoundTree& operator=(const RoundTree&) = delete;
  // fetcher: a qwkfetch to copy into bin; "" for the stand-in.
  explicit RoundTree(const std::string& fetcher = "", const std::string& address = "john@zt.home.arpa");
};

// `bin/qwksync HOMEBBS` from another directory, HOME the tree's own, with
// the environment given.
ShellResult RunRound(const RoundTree& t, const std::string& environment = "");
// The shell command of that run (for tests that start it themselves).
std::string RoundCommand(const RoundTree& t, const std::string& environment = "");
// The messages of the packet (unzipped into a scratch directory); empty
// when there is no packet or it does not unpack.
std::vector<UnpackedMessage> PacketMessages(const std::string& qwk);
// The Message-IDs of the messages' header copies, in packet order.
std::vector<std::string> PacketMessageIds(const std::string& qwk);
// The packets of the output directory (HOMEBBS.QWK, HOMEBBS_NNNN.QWK), in
// name order.
std::vector<std::string> PacketsIn(const RoundTree& t);
// Writes the stand-in qwkfetch at path (its feed: ../feed from there).
void WriteFetcherStandIn(const std::string& path);
// A spool file of n articles, the k-th with Message-ID <tag.k@zt.home.arpa>.
std::string SpoolFileOf(const std::string& tag, int n, const std::string& group = "sci.space");
