#pragma once
// Which certificate authorities a secure connection trusts. Certificates and host names are
// always verified; the only choice is the store they are verified against.

#include <string>

namespace platform::net {

struct TlsTrust {
  // A PEM file of authorities to trust instead of the system store (tests with their own CA);
  // empty: the system store.
  std::string ca_file;
};

}  // namespace platform::net
