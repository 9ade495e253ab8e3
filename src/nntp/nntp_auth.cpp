// AUTHINFO USER/PASS (RFC 4643). The password is read from its file only
// for the moment it is sent, and wiped from memory afterwards; no message
// ever holds it: before it goes out, its mark is kept on the connection, so
// that NntpQuoted masks it in this answer and in every later one.
#include <openssl/crypto.h>

#include "os/whole_file.h"
#include "os/net_socket.h"
#include "nntp/nntp_transport.h"

namespace {

constexpr std::size_t MaxPasswordFileBytes = 64 * 1024;

void Wipe(std::string& secret) {
  if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
  secret.clear();
}

// The first line of the password file, without its line end.
std::string ReadPassword(NntpConnection& c) {
  const std::string& file = c.Settings.PasswordFile;
  std::string password;
  // The whole file: its first line is the password. A cap keeps a file
  // that is something else than a password file from being read whole.
  WholeRead read = ReadWholeFile(file, password, {Links::Follow, MaxPasswordFileBytes});
  if (read.Error || read.TooLarge) {
    Wipe(password);
    NntpFail(c, "the password file " + file + " cannot be read" +
                    (read.Error ? ": " + OsErrorReason(read.Error) : std::string(": too large")));
  }
  std::size_t end = password.find_first_of("\r\n");
  if (end != std::string::npos) {
    OPENSSL_cleanse(password.data() + end, password.size() - end);
    password.resize(end);
  }
  if (password.empty()) NntpFail(c, "the password file " + file + " has no password on its first line");
  return password;
}

}  // namespace

void NntpAuthenticate(NntpConnection& c) {
  const std::string& user = c.Settings.User;
  if (!c.Tls && !NetPeerIsLoopback(c.Socket))
    NntpFail(c, "the password is not sent in plain text to " + c.Settings.Server +
                    ", which is not this machine: set tls = implicit or starttls in " + c.Settings.Path);
  // Replies still due belong to the caller, who read them first.
  c.Out += "AUTHINFO USER " + user + "\r\n";
  c.Pending.emplace_back("AUTHINFO USER");
  NntpWriteOut(c);
  NntpReply reply = NntpReadStatus(c);
  c.Pending.pop_front();
  if (reply.Code == 381) {
    std::string password = ReadPassword(c);
    c.Secret = NntpMarkOf(password);
    try {
      c.Out.reserve(c.Out.size() + password.size() + 32);  // no copy left behind by growing
      c.Out += "AUTHINFO PASS ";
      c.Out += password;
      c.Out += "\r\n";
      c.Pending.emplace_back("AUTHINFO PASS");
      NntpWriteOut(c, true);
      reply = NntpReadStatus(c);
      c.Pending.pop_front();
    } catch (const NntpFailure&) {
      OPENSSL_cleanse(c.Out.data(), c.Out.size());
      c.Out.clear();
      Wipe(password);
      throw;
    }
    Wipe(password);
  }
  if (reply.Code == 281) {
    c.Authenticated = true;
    return;
  }
  NntpFail(c, "the server did not accept user " + user + " (" + NntpQuoted(c, reply.Text) + ")");
}
