/*
 * Reference helpers for digest tests. OpenSSL's one-shot EVP_Digest gives the expected digest as
 * lower-case hex, and randomBytes draws its input from a caller's engine, so a seeded run can be
 * repeated.
 */
#pragma once

#include <openssl/evp.h>

#include <random>
#include <string>

namespace digestref {

inline std::string toHex(const unsigned char* bytes, std::size_t size)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < size; ++i) {
        // High nibble first: byte 0xA7 gives a, then 7.
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 15];
    }
    return hex;
}

// The digest of the bytes by OpenSSL, as lower-case hexadecimal.
inline std::string opensslHex(const EVP_MD* type, const std::string& bytes)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), out, &size, type, nullptr) != 1)
        return "OpenSSL failed";
    return toHex(out, size);
}

inline std::string randomBytes(std::size_t size, std::mt19937& engine)
{
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(byte(engine));
    return bytes;
}

} // namespace digestref
