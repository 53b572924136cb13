/*
 * Builds purchase tokens from a fresh nonce and a keyed signature over the product id and that
 * nonce. Both functions throw std::runtime_error when OpenSSL fails, so no token is made without a
 * signature.
 */
#include "platform/billing/purchase_token.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace platform::billing {

std::string sign_purchase(std::string_view signing_key, std::string_view product_id, std::string_view nonce) {
  const std::string message = std::string(product_id) + ":" + std::string(nonce);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!HMAC(EVP_sha256(), signing_key.data(), static_cast<int>(signing_key.size()),
            reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length)) {
    throw std::runtime_error("purchase token: HMAC-SHA256 failed");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  // The nonce alphabet has no '.', so the first one ends the nonce. A 24-character nonce gives 24
  // + 1 + 64 = 89 characters.
  std::string token(nonce);
  token += '.';
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: byte 0xa7 becomes "a7".
    token += kHex[digest[i] >> 4];
    token += kHex[digest[i] & 15];
  }
  return token;
}

std::string new_nonce() {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[24];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("purchase token: no random bytes");
  std::string nonce;
  // The remainder picks the character: 0 gives 'A', 61 gives '9' and 62 starts again at 'A'.
  for (unsigned char b : bytes) nonce += kAlphabet[b % 62];
  return nonce;
}

}  // namespace platform::billing
