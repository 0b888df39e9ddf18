#pragma once

#include <string>

namespace helmkit::sha256 {

// The SHA-256 digest (FIPS 180-4) of the bytes [first, last), written to
// [outFirst, outLast): as many of its 32 bytes as the output range holds.
void digest(const char* first, const char* last, unsigned char* outFirst, unsigned char* outLast);

// The digest of [first, last) as 64 lower-case hexadecimal characters,
// replacing `out`.
void hexString(const char* first, const char* last, std::string& out);

} // namespace helmkit::sha256
