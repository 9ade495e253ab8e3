#include "support/test_certificates.h"

#include "support/scratch.h"
#include "support/shell_run.h"

std::string MakeTestCertificates(const std::string& dir, const std::string& names, TestCertificates& out) {
  MakeDirectory(dir);
  out.CaFile = dir + "/ca.pem";
  out.CertFile = dir + "/server.pem";
  out.KeyFile = dir + "/server.key";
  std::string ext = dir + "/server.ext";
  WriteFileBytes(ext, "subjectAltName=" + names + "\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n"
                      "extendedKeyUsage=serverAuth\n");
  std::string d = ShellQuote(dir);
  ShellResult made = RunShell(
      "cd " + d +
      " && openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj '/CN=ZT test authority'"
      " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign 2>&1"
      " && openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj '/CN=zt test server' 2>&1"
      " && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2"
      " -extfile server.ext 2>&1 && chmod 600 server.key ca.key");
  if (made.ExitCode != 0) return "openssl could not make the certificates: " + made.Out + made.Err;
  return "";
}
