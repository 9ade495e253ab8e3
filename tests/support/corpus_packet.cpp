#include "support/corpus_packet.h"

#include <algorithm>
#include <filesystem>

#include "support/corpus.h"

namespace fs = std::filesystem;

std::string MakeCorpusPacket(CorpusPacket& p, const std::string& id) {
  p.Id = id;
  for (const char* dir : {"zt", "work", "out", "news", "mail", "unpacked"}) fs::create_directory(p.Tree / dir);
  fs::copy_file(ZT_BINARY, p.Tree / "zt/zt");
  fs::permissions(p.Tree / "zt/zt", fs::perms::owner_all);
  std::string config = "Home BBS\nSpringfield\n555-0100\n" + id + "\nJohn Doe\n" + (p.Tree / "spool") + "/\n" +
                       (p.Tree / "work") + "/\n" + p.Out + "/\n\n\n" + ZT_QWKZIP_BINARY "\n\n";
  WriteFileBytes(p.Tree / ("zt/" + id + ".CFG"), config);
  WriteFileBytes(p.Tree / ("zt/" + id + ".LST"), "sci.space\ncomp.graphics\nrec.autos\n");
  return RemakeCorpusPacket(p, {});
}

std::string RemakeCorpusPacket(CorpusPacket& p, const std::vector<std::string>& spool_arguments,
                               const std::string& arguments) {
  const std::string& id = p.Id;
  // Nothing is there on the first call, which remove_all accepts.
  fs::remove_all(p.Tree / "spool");
  // Emptied so that no file of an earlier packet is read as part of this one and unzip finds
  // nothing to ask about overwriting.
  fs::remove_all(p.Unpacked);
  fs::create_directory(p.Unpacked);
  if (std::string e = MakeCorpusSpool(p.Tree / "spool", spool_arguments); !e.empty()) return e;
  ShellResult run = RunZt(p, arguments);
  if (run.ExitCode != 0) return "zt " + arguments + " failed: " + run.Out + run.Err;
  ShellResult unzip =
      RunShell("unzip -q " + ShellQuote(p.Out + "/" + id + ".QWK") + " -d " + ShellQuote(p.Unpacked));
  if (unzip.ExitCode != 0) return "unzip failed: " + unzip.Err;
  // Messages is replaced only here, so a failure in an earlier step leaves the previous packet's
  // messages in p.
  p.Messages = ReadPacketMessages(p.Unpacked + "/MESSAGES.DAT");
  if (p.Messages.empty()) return "the packet holds no messages";
  return "";
}

void WriteReplySettings(const CorpusPacket& p, const std::string& address, const std::string& organization) {
  WriteFileBytes(p.Tree / ("zt/" + p.Id + ".OUT"),
                 address + "\n" + p.News + "/\n" + p.Mail + "/\n" + organization + "\n");
}

ShellResult RunZt(const CorpusPacket& p, const std::string& arguments) {
  // A run that hangs is stopped after 30 seconds, and timeout's nonzero exit code then makes it a
  // failed run.
  return RunShell("cd " + ShellQuote(p.Tree.Path) + " && timeout 30 ./zt/zt " + p.Id + " " + arguments);
}

std::string HeaderCopy(const UnpackedMessage& m, const std::string& name) {
  for (const std::string& line : m.Lines) {
    // The first empty line ends the header copies, so a "Subject: " further down in the text is
    // not taken for one.
    if (line.empty()) break;
    if (line.rfind(name + ": ", 0) == 0) return line.substr(name.size() + 2);
  }
  return "";
}

std::vector<std::string> FilesEndingWith(const std::string& dir, const std::string& extension) {
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    // The name must be longer than the extension: a file called just ".QWK" is left out. Case
    // counts.
    if (name.size() > extension.size() && name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
      files.push_back(e.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}
