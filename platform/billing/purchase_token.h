#pragma once
// The purchase token the emulated stores hand out and the back end verifies:
// "<nonce>.<signature>", the signature being HMAC-SHA256 in lower-case hexadecimal, keyed by the
// store's signing key, over "<product id>:<nonce>". A token names its product, so it cannot be
// spent on another one.
#include <string>
#include <string_view>

namespace platform::billing {

std::string sign_purchase(std::string_view signing_key, std::string_view product_id, std::string_view nonce);

// A fresh nonce: 24 characters from [A-Za-z0-9], from the system's random source.
std::string new_nonce();

}  // namespace platform::billing
