/*
 * Runs the openssl command to make a self-signed authority and then two server certificates signed
 * with its key, all in one folder. Each command is waited for, so its files are there for the next
 * one. A result other than zero throws ServerError with the command's output, which makes the
 * constructor fail.
 */
#include "tests/support/test_certificates.h"

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_servers.h"

namespace test_support {
namespace {

void openssl(const std::filesystem::path& folder, std::vector<std::string> args) {
  // The program name becomes args[0], so args[1] is the subcommand, such as "req", used in the
  // messages; callers must pass at least that.
  args.insert(args.begin(), "openssl");
  ServerProcess command("openssl " + args[1], args, folder, {});
  if (command.finish(std::chrono::seconds(60)) != 0) {
    throw ServerError("openssl " + args[1] + " failed:\n" + command.output());
  }
}

CertificatePair sign(const std::filesystem::path& folder, const std::string& name, const std::string& alt_names) {
  const CertificatePair pair{folder / (name + ".pem"), folder / (name + ".key")};
  const auto request = folder / (name + ".csr");
  const auto extensions = folder / (name + ".ext");
  // The temporary stream closes at the end of this statement, so the file is complete before
  // openssl reads it.
  std::ofstream(extensions) << "basicConstraints=critical,CA:FALSE\n"
                            << "keyUsage=critical,digitalSignature\n"
                            << "extendedKeyUsage=serverAuth\n"
                            << "subjectAltName=" << alt_names << "\n";
  openssl(folder, {"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                   pair.key.string(), "-out", request.string(), "-subj", "/CN=" + name});
  // The extensions come from the file because x509 -req does not take them from the request by
  // default.
  openssl(folder, {"x509", "-req", "-in", request.string(), "-CA", (folder / "ca.pem").string(), "-CAkey",
                   (folder / "ca.key").string(), "-CAcreateserial", "-days", "2", "-sha256", "-extfile",
                   extensions.string(), "-out", pair.certificate.string()});
  return pair;
}

}  // namespace

TestCertificates::TestCertificates(const std::filesystem::path& folder) : authority_(folder / "ca.pem") {
  std::filesystem::create_directories(folder);
  openssl(folder, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                   (folder / "ca.key").string(), "-out", authority_.string(), "-days", "2", "-subj",
                   "/CN=Tramzo throw-away test authority", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                   "keyUsage=critical,keyCertSign,cRLSign"});
  this_host_ = sign(folder, "localhost", "DNS:localhost,IP:127.0.0.1");
  other_host_ = sign(folder, "other-host", "DNS:other.example");
}

}  // namespace test_support
