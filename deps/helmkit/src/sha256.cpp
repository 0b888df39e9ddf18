/*
 * Computes SHA-256 digests of a byte range in one pass. digestOf feeds each full 64-byte block to
 * compress, pads the remainder into one or two final blocks, and writes the eight state words out.
 * digest copies as many of the 32 bytes as the output range holds, and hexString renders all of
 * them with toHex.
 */
#include "helmkit/sha256.h"

#include "hex.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace helmkit::sha256 {

namespace {

// One constant per round, added into t1 in the t-th of compress's 64 rounds.
constexpr std::uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

using State = std::array<std::uint32_t, 8>;

// Reads four bytes as one word, most significant byte first, as the message schedule needs.
std::uint32_t loadBigEndian(const unsigned char* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

void compress(State& state, const unsigned char* block)
{
    // Message schedule: the block's 16 words, then 48 more, each derived from four earlier ones.
    std::uint32_t w[64];
    for (int t = 0; t < 16; ++t)
        w[t] = loadBigEndian(block + 4 * t);
    for (int t = 16; t < 64; ++t) {
        const std::uint32_t s0 = std::rotr(w[t - 15], 7) ^ std::rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
        const std::uint32_t s1 = std::rotr(w[t - 2], 17) ^ std::rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
        w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }

    // The rounds work on copies; their result is added back into state only after all 64, so each
    // block builds on the one before.
    auto [a, b, c, d, e, f, g, h] = state;
    for (int t = 0; t < 64; ++t) {
        const std::uint32_t sum1 = std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25);
        // Takes f's bit where e has a 1 and g's bit where e has a 0.
        const std::uint32_t choose = g ^ (e & (f ^ g));
        const std::uint32_t t1 = h + sum1 + choose + kRoundConstants[t] + w[t];
        const std::uint32_t sum0 = std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22);
        // Bitwise majority of a, b and c: a bit is set when at least two of the three have it.
        const std::uint32_t majority = (a & b) | (c & (a | b));
        const std::uint32_t t2 = sum0 + majority;
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    const State working{a, b, c, d, e, f, g, h};
    for (std::size_t i = 0; i < state.size(); ++i)
        state[i] += working[i];
}

std::array<unsigned char, 32> digestOf(const char* first, const char* last)
{
    State state{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    const auto* data = reinterpret_cast<const unsigned char*>(first);
    const auto size = static_cast<std::size_t>(last - first);

    const std::size_t fullBlocks = size / 64;
    for (std::size_t i = 0; i < fullBlocks; ++i)
        compress(state, data + 64 * i);

    // The rest, 0x80, zeros and the length in bits fill one or two final blocks.
    unsigned char tail[128] = {};
    const std::size_t rest = size % 64;
    if (rest > 0)
        std::memcpy(tail, data + 64 * fullBlocks, rest);
    tail[rest] = 0x80;
    // The 0x80 byte and the 8-byte length need rest + 9 bytes, which overflow one block from rest
    // 56 on; e.g. rest 60 puts 0x80 at 60 and the length at 120..127, giving two blocks.
    const std::size_t tailSize = rest < 56 ? 64 : 128;
    // Length in bits, stored high byte first in the last eight bytes of the tail.
    const std::uint64_t bitLength = static_cast<std::uint64_t>(size) * 8;
    for (int i = 0; i < 8; ++i)
        tail[tailSize - 1 - i] = static_cast<unsigned char>(bitLength >> (8 * i));
    for (std::size_t offset = 0; offset < tailSize; offset += 64)
        compress(state, tail + offset);

    std::array<unsigned char, 32> out;
    // Each state word becomes four output bytes, high byte first.
    for (std::size_t i = 0; i < state.size(); ++i) {
        for (int k = 0; k < 4; ++k)
            out[4 * i + k] = static_cast<unsigned char>(state[i] >> (24 - 8 * k));
    }
    return out;
}

} // namespace

void digest(const char* first, const char* last, unsigned char* outFirst, unsigned char* outLast)
{
    const auto bytes = digestOf(first, last);
    // A shorter output range gets the digest's leading bytes; an empty or reversed range gets
    // nothing.
    const auto count = std::min<std::ptrdiff_t>(outLast - outFirst, static_cast<std::ptrdiff_t>(bytes.size()));
    if (count > 0)
        std::copy_n(bytes.begin(), count, outFirst);
}

void hexString(const char* first, const char* last, std::string& out)
{
    const auto bytes = digestOf(first, last);
    out = toHex(bytes.data(), bytes.size());
}

} // namespace helmkit::sha256
