#pragma once
// A TLS failure in words a user can act on: the host and port, and why
// (the certificate is for another name, has expired, comes from an
// authority this machine does not trust, or the server does not speak TLS
// on that port at all). For the connection code of this folder.
#include <string>

// "TLS with HOST port N: the server's certificate is not accepted for HOST:
// WHY; WHAT TO DO". verify_result: OpenSSL's X509_V_ERR_... code.
std::string TlsCertificateFault(const std::string& host, int port, long verify_result, const std::string& ca_file,
                                const std::string& settings_path);
// For a handshake that failed otherwise: ssl_reason is OpenSSL's reason
// code of the first error (ERR_GET_REASON), text its description.
std::string TlsHandshakeFault(const std::string& host, int port, int ssl_reason, const std::string& text);
