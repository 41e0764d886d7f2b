/*
 * Hashes with OpenSSL's one-shot EVP_Digest and spells each byte as two hex digits, high nibble
 * first.
 */
#include "support/Digest.h"

#include <openssl/evp.h>

namespace tidra::test {

std::string sha256(const std::string& data) {
    unsigned char bytes[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), bytes, &length, EVP_sha256(), nullptr);
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    // A byte of 0xa5 gives "a5"; SHA-256 yields 32 bytes, hence 64 digits.
    for (unsigned int i = 0; i < length; ++i) hex += {digits[bytes[i] >> 4], digits[bytes[i] & 15]};
    return hex;
}

} // namespace tidra::test
