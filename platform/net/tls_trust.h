#pragma once
// Which certificate authorities a secure connection trusts. Certificates and host names are
// always verified; the only choice is the store they are verified against.

#include <string>

namespace platform::net {

// The system store where the TLS library's built-in default does not reach it: Android keeps
// one PEM file per authority in this folder (empty: the library's default is the system store).
#ifdef __ANDROID__
inline constexpr const char* kSystemCaFolder = "/system/etc/security/cacerts";
#else
inline constexpr const char* kSystemCaFolder = "";
#endif

struct TlsTrust {
  // A PEM file of authorities to trust instead of the system store (tests with their own CA);
  // empty: the system store.
  std::string ca_file;
};

}  // namespace platform::net
