#pragma once
// A certificate authority of a test's own and a server certificate it signed,
// made with the openssl command in a directory of the test.
#include <string>

struct TestCertificates {
  std::string CaFile;    // the authority's certificate (PEM), for ca-file
  std::string CertFile;  // the server's certificate (PEM)
  std::string KeyFile;   // the server's key (PEM, mode 0600)
};

// names: the certificate's subjectAltName, e.g. "IP:127.0.0.1,DNS:localhost".
// "" when made, else what went wrong.
std::string MakeTestCertificates(const std::string& dir, const std::string& names, TestCertificates& out);
