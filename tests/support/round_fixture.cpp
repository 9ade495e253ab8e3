#include "support/round_fixture.h"

#include <algorithm>
#include <filesystem>

#include "support/corpus_packet.h"

namespace fs = std::filesystem;

namespace {

const char* const FetcherStandIn =
    "#!/bin/sh\n"
    "cfg=$1\n"
    "case $cfg in */*) ;; *) cfg=$(dirname \"$0\")/$cfg.CFG ;; esac\n"  // a bare name: beside it
    "spool=$(sed -n 6p \"$cfg\")\n"
    "feed=$(dirname \"$0\")/../feed\n"
    "[ -n \"$ZT_SPOOL_LOCK_FD\" ] || { echo 'qwkfetch: no lock handed down' >&2; exit 3; }\n"
    "if flock -n \"${spool}.lock\" true; then echo 'qwkfetch: the spool is not locked' >&2; exit 3; fi\n"
    "n=0\n"
    "for f in \"$feed\"/*; do\n"
    "  [ -f \"$f\" ] || continue\n"
    "  case $f in */FAIL) continue ;; esac\n"
    "  n=$((n + $(grep -c '^From ' \"$f\")))\n"
    "  mv \"$f\" \"$spool\"\n"
    "done\n"
    "echo \"Fetched $n articles\"\n"
    "[ ! -e \"$feed/FAIL\" ]\n";

}  // namespace

RoundTree::RoundTree(const std::string& fetcher, const std::string& address) {
  for (const std::string& dir : {Bin, Spool, Work, Out, News, Mail, Feed, Home}) MakeDirectory(dir);
  CopyFileTo(ZT_BINARY, Bin + "/zt");
  CopyFileTo(QWKSYNC_BINARY, Bin + "/qwksync");
  if (fetcher.empty()) WriteFetcherStandIn(Bin + "/qwkfetch");
  else CopyFileTo(fetcher, Bin + "/qwkfetch");
  WriteFileBytes(Config, "Home BBS\nSpringfield\n555-0100\nHOMEBBS\nJohn Doe\n" + Spool + "/\n" + Work + "/\n" + Out +
                             "/\n\n\n" ZT_QWKZIP_BINARY "\n\n");
  WriteFileBytes(Bin + "/HOMEBBS.LST", "sci.space\ncomp.graphics\nrec.autos\n");
  WriteFileBytes(Bin + "/HOMEBBS.OUT", address + "\n" + News + "/\n" + Mail + "/\n\n");
  // The round checks the server's settings before it starts; the stand-in
  // fetcher does not read them, a real one is given its own.
  WriteFileBytes(Bin + "/HOMEBBS.NNTP", "server = 127.0.0.1\ntls = off\n");
}

void WriteFetcherStandIn(const std::string& path) { WriteExecutable(path, FetcherStandIn); }

std::string RoundCommand(const RoundTree& t, const std::string& environment) {
  return "cd " + ShellQuote(t.Root.Path) + " && HOME=" + ShellQuote(t.Home) + " " + environment + " timeout 120 " + ShellQuote(t.Bin + "/qwksync") +
         " HOMEBBS";
}

ShellResult RunRound(const RoundTree& t, const std::string& environment) { return RunShell(RoundCommand(t, environment)); }

std::vector<std::string> PacketsIn(const RoundTree& t) {
  std::vector<std::string> packets;
  for (const auto& e : fs::directory_iterator(t.Out)) {
    std::string name = e.path().filename().string();
    if (e.is_regular_file() && (name == "HOMEBBS.QWK" || name.rfind("HOMEBBS_", 0) == 0)) packets.push_back(e.path().string());
  }
  std::sort(packets.begin(), packets.end());
  return packets;
}

std::vector<UnpackedMessage> PacketMessages(const std::string& qwk) {
  if (!fs::exists(qwk)) return {};
  ScratchDir unpacked;
  if (RunShell("unzip -q " + ShellQuote(qwk) + " -d " + ShellQuote(unpacked.Path)).ExitCode != 0) return {};
  return ReadPacketMessages(unpacked / "MESSAGES.DAT");
}

std::vector<std::string> PacketMessageIds(const std::string& qwk) {
  std::vector<std::string> ids;
  for (const UnpackedMessage& m : PacketMessages(qwk)) ids.push_back(HeaderCopy(m, "Message-ID"));
  return ids;
}

std::string SpoolFileOf(const std::string& tag, int n, const std::string& group) {
  std::string text;
  for (int k = 1; k <= n; ++k) {
    std::string id = tag + "." + std::to_string(k);
    text += "From news@zt.home.arpa Fri Jan  1 10:00:00 1999\n"
            "From: Jane Poster <jane@zt.home.arpa>\n"
            "Newsgroups: " + group + "\n"
            "Subject: article " + id + "\n"
            "Date: Fri, 1 Jan 2027 10:00:00 +0000\n"
            "Message-ID: <" + id + "@zt.home.arpa>\n"
            "\n"
            "Body of " + id + ".\n"
            "\n";
  }
  return text;
}
