#pragma once
// A throw-away certificate authority and two server certificates it signed, made with the
// openssl command in a folder of the test's: one for this machine ("localhost", 127.0.0.1) and
// one naming another host, which a client must refuse here.
#include <filesystem>

namespace test_support {

struct CertificatePair {
  std::filesystem::path certificate;
  std::filesystem::path key;
};

class TestCertificates {
 public:
  explicit TestCertificates(const std::filesystem::path& folder);

  const std::filesystem::path& authority() const { return authority_; }  // the CA's certificate (PEM)
  const CertificatePair& this_host() const { return this_host_; }
  const CertificatePair& other_host() const { return other_host_; }

 private:
  std::filesystem::path authority_;
  CertificatePair this_host_;
  CertificatePair other_host_;
};

}  // namespace test_support
