#pragma once
// A news server of a test's own: Debian's INN (innd, with nnrpd for the
// readers) in a private instance under a scratch directory: its own inn.conf
// (named by INNCONF), spool, overview, history and active file, listening on
// a free port of 127.0.0.1. Nothing of the machine's /etc/news or
// /var/spool/news is used, and no system service is started. Needs root
// (innd gives itself to the user news).
//
// Articles are offered to innd over its local socket (as rnews does), so
// they keep their Message-ID and get the next article number of each group
// they name; a second copy of a Message-ID is refused, as by any server.
// Readers connect to Port; each connection gets an nnrpd of its own, which
// reads readers.conf afresh, so RequireAuthinfo takes effect at once.
//
// ZT_INN_PREFIX names a directory into which the inn2 package was unpacked
// (dpkg -x) to use instead of the installed one.
#include <string>
#include <string_view>
#include <vector>

#include "support/scratch.h"
#include "support/test_certificates.h"

// Empty when a private INN can be run here, else what is missing.
std::string InnMissing();
// Empty when stunnel (Debian package stunnel4) and openssl can be run.
std::string StunnelMissing();

// The domain the server runs under (its Path host is "inn." and this).
inline constexpr const char* InnDomain = "zt.home.arpa";

struct InnServer {
  ScratchDir Root;
  std::string Bin;   // innd's directory of programs
  int Port = 0;      // innd's, for readers (nnrpd), on 127.0.0.1
  int Pid = 0;
  // The TLS front (StartTlsFront): stunnel on TlsPort passing the plain
  // stream on to Port; Certificates.CaFile is the authority to trust.
  int TlsPort = 0;
  int TlsPid = 0;
  TestCertificates Certificates;
  InnServer() = default;
  InnServer(const InnServer&) = delete;
  InnServer& operator=(const InnServer&) = delete;
  ~InnServer();
};

struct InnOptions {
  std::vector<std::string> Groups = {"misc.test"};
  // nnrpd offers STARTTLS with certificates of the test's own authority
  // (names as MakeTestCertificates takes them); without, its STARTTLS
  // fails (580), as a server's without a certificate does.
  bool StartTls = false;
  std::string CertificateNames = "IP:127.0.0.1,DNS:localhost";
};

// Makes the instance and starts innd; "" once it greets readers, else why not.
std::string StartInn(InnServer& server, const InnOptions& options = {});

struct InnLoad {
  std::string Error;       // "" when every article got an answer
  std::vector<int> Codes;  // innd's answer to each: 235 taken, 435 a known Message-ID, 437 refused
  int Taken() const;
};
// Offers the articles (LF line ends, each with a Message-ID field), in order.
InnLoad LoadArticles(InnServer& server, const std::vector<std::string>& articles);
// Removes an article from the spool and overview (ctlinnd cancel): its
// number becomes a gap, ARTICLE answers 423. "" when done.
std::string CancelArticle(InnServer& server, std::string_view message_id);
// From now on a reader must give AUTHINFO USER/PASS with this name and
// password (checked by ckpasswd against a file of the instance); "" when set.
// The password never appears in a command line.
std::string RequireAuthinfo(InnServer& server, const std::string& user, const std::string& password);
// Starts stunnel in front of the server, with a certificate for names signed
// by the instance's own authority; "" once it accepts connections.
std::string StartTlsFront(InnServer& server, const std::string& names = "IP:127.0.0.1,DNS:localhost");

// A reader's dialogue over plain TCP: the commands (CR LF each) sent after
// the greeting, everything the server said until it closed (QUIT last) or
// timeout_ms passed.
std::string InnDialogue(const InnServer& server, std::string_view commands, int timeout_ms = 10000);
