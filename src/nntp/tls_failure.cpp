#include "nntp/tls_failure.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

namespace {
std::string Where(const std::string& host, int port) { return "TLS with " + host + " port " + std::to_string(port); }
}  // namespace

std::string TlsCertificateFault(const std::string& host, int port, long verify_result, const std::string& ca_file,
                                const std::string& settings_path) {
  std::string why;
  switch (verify_result) {
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
      why = "it is for another name; give the server's name as its certificate has it (server = in " +
            settings_path + ")";
      break;
    case X509_V_ERR_CERT_HAS_EXPIRED:
      why = "it has expired; the server's keeper must renew it (or this machine's clock is wrong)";
      break;
    case X509_V_ERR_CERT_NOT_YET_VALID:
      why = "it is not valid yet; check this machine's clock";
      break;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
      why = ca_file.empty() ? "it comes from an authority this machine does not trust; give its authority's "
                              "certificate with ca-file (in " + settings_path + ")"
                            : "it comes from an authority that the ca-file " + ca_file +
                                  " does not hold; give its authority's certificate with ca-file";
      break;
    default:
      why = X509_verify_cert_error_string(verify_result);
  }
  return Where(host, port) + ": the server's certificate is not accepted for " + host + ": " + why;
}

std::string TlsHandshakeFault(const std::string& host, int port, int ssl_reason, const std::string& text) {
  switch (ssl_reason) {
    case SSL_R_WRONG_VERSION_NUMBER:
    case SSL_R_UNKNOWN_PROTOCOL:
    case SSL_R_PACKET_LENGTH_TOO_LONG:
    case SSL_R_RECORD_LENGTH_MISMATCH:
      return Where(host, port) +
             ": the server does not speak TLS on this port (a plain-text port? nntps:// is port 563; "
             "a server that offers STARTTLS on port 119 wants tls = starttls)";
    default:
      return Where(host, port) + " failed: " + text;
  }
}
