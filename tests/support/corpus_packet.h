#pragma once
// ZT set up as a user has it, for whole-program tests of both directions:
// its own directory with the configuration (BBSID given, sci.space,
// comp.graphics and rec.autos listed first), the spool of the real corpus,
// the packet made by `zt BBSID /in /index` and unpacked for the tests to read.
#include <string>
#include <vector>

#include "support/qwk_packet_reader.h"
#include "support/scratch.h"
#include "support/shell_run.h"

struct CorpusPacket {
  std::string Id;  // the packet identifier, the configuration's name
  ScratchDir Tree;
  std::string Out = Tree / "out";    // the output directory: BBSID.QWK, replies
  std::string News = Tree / "news";  // the news and mail directories of the settings
  std::string Mail = Tree / "mail";
  std::string Unpacked = Tree / "unpacked";
  std::vector<UnpackedMessage> Messages;
};

// "" when the packet was made and unpacked, else what went wrong.
std::string MakeCorpusPacket(CorpusPacket& p, const std::string& id);
// A new spool (make_spool.py with the arguments, such as a shuffle) and a new
// packet from it, as the next day's run makes one with the arguments after
// BBSID; the output directory's other files stay.
std::string RemakeCorpusPacket(CorpusPacket& p, const std::vector<std::string>& spool_arguments,
                               const std::string& arguments = "/in /index");
// Writes BBSID.OUT beside the configuration: the address, the news and mail
// directories, the Organization.
void WriteReplySettings(const CorpusPacket& p, const std::string& address, const std::string& organization);
// Runs the installed-like zt from the tree with the arguments after BBSID.
ShellResult RunZt(const CorpusPacket& p, const std::string& arguments);
// The value of a header copy at the top of an original's body; "" when absent.
std::string HeaderCopy(const UnpackedMessage& m, const std::string& name);
// The files of the directory whose names end with the extension, sorted.
std::vector<std::string> FilesEndingWith(const std::string& dir, const std::string& extension);
