/*
 * Checks helmkit::sha256 three ways: against fixed expected digests, against OpenSSL for every
 * input length from 0 to 200 bytes, and when writing a shortened digest into an output range the
 * caller supplies. The hex helper passes a string's byte range to hexString and returns what that
 * call wrote.
 */
#include "helmkit/sha256.h"

#include "digest_reference.h"

#include <gtest/gtest.h>

#include <array>

namespace {

std::string sha256Hex(const std::string& bytes)
{
    // Starting with text in place makes the tests show that hexString replaces the string's
    // contents instead of appending to them.
    std::string hex = "previous contents";
    helmkit::sha256::hexString(bytes.data(), bytes.data() + bytes.size(), hex);
    return hex;
}

struct Vector {
    const char* name;
    std::string input;
    std::string hex;
};

class Sha256Fips180 : public ::testing::TestWithParam<Vector> {};

TEST_P(Sha256Fips180, ReproducesTheExamples)
{
    EXPECT_EQ(sha256Hex(GetParam().input), GetParam().hex);
}

INSTANTIATE_TEST_SUITE_P(Examples, Sha256Fips180, ::testing::Values(
    Vector{"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    Vector{"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    Vector{"two_blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
           "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    Vector{"three_blocks",
           "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
           "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    Vector{"million_a", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Sha256Lengths, MatchOpenSslAcrossBlockBoundaries)
{
    // A fixed seed gives the same random inputs on every run, so a failure at one length can be
    // reproduced.
    std::mt19937 engine(1214);
    for (std::size_t size = 0; size <= 200; ++size) {
        const std::string bytes = digestref::randomBytes(size, engine);
        EXPECT_EQ(sha256Hex(bytes), digestref::opensslHex(EVP_sha256(), bytes)) << size << " bytes";
    }
}

TEST(Sha256Digest, FillsOnlyTheOutputRange)
{
    const std::string key = "GET /api/games?page=1";
    const std::string hex = digestref::opensslHex(EVP_sha256(), key);

    // Two bytes longer than a digest and filled with a marker value, so any write past the end of
    // the output range shows up.
    std::array<unsigned char, 34> out;
    out.fill(0xEE);
    helmkit::sha256::digest(key.data(), key.data() + key.size(), out.data(), out.data() + out.size());
    EXPECT_EQ(digestref::toHex(out.data(), 32), hex);
    EXPECT_EQ(out[32], 0xEE);

    out.fill(0xEE);
    // A four-byte range receives only the first four digest bytes, which are the first eight hex
    // characters, and nothing after them.
    helmkit::sha256::digest(key.data(), key.data() + key.size(), out.data(), out.data() + 4);
    EXPECT_EQ(digestref::toHex(out.data(), 4), hex.substr(0, 8));
    EXPECT_EQ(out[4], 0xEE);
}

} // namespace
