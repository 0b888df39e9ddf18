/*
 * Checks helmkit::MD5 against the RFC 1321 suite and against OpenSSL's MD5 on random data fed in
 * pieces of many sizes, including inputs past 2^32 bits. It also pins the life cycle: hexdigest is
 * empty until finalize, a second finalize keeps the digest, and init drops everything fed before.
 */
#include "helmkit/md5.h"

#include "digest_reference.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Feeds the whole input in a single update, with the length cast to int.
std::string md5Hex(const std::string& bytes)
{
    helmkit::MD5 md5;
    md5.update(bytes.data(), static_cast<int>(bytes.size()));
    md5.finalize();
    return md5.hexdigest();
}

struct Md5Vector {
    std::string input;
    std::string hex;
};

class Md5Rfc1321 : public ::testing::TestWithParam<Md5Vector> {};

TEST_P(Md5Rfc1321, ReproducesTheTestSuite)
{
    EXPECT_EQ(md5Hex(GetParam().input), GetParam().hex);
}

INSTANTIATE_TEST_SUITE_P(Suite, Md5Rfc1321, ::testing::Values(
    Md5Vector{"", "d41d8cd98f00b204e9800998ecf8427e"},
    Md5Vector{"a", "0cc175b9c0f1b6a831c399e269772661"},
    Md5Vector{"abc", "900150983cd24fb0d6963f7d28e17f72"},
    Md5Vector{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    Md5Vector{"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    Md5Vector{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    Md5Vector{"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
           "57edf4a22be3c955ac49da2e2107b67a"}));

// Feeds the bytes in pieces whose sizes cycle through `sizes`.
std::string md5HexInPieces(const std::string& bytes, const std::vector<unsigned>& sizes)
{
    helmkit::MD5 md5;
    std::size_t offset = 0;
    for (std::size_t i = 0; offset < bytes.size(); ++i) {
        // Sizes cycle and the last piece is cut to what remains. With {63, 1, 65} over 200 bytes
        // the pieces are 63, 1, 65, 63, 1 and then 7. Zero entries give empty updates, so the list
        // needs a nonzero entry for offset to grow.
        const auto size = std::min<std::size_t>(sizes[i % sizes.size()], bytes.size() - offset);
        md5.update(reinterpret_cast<const unsigned char*>(bytes.data() + offset), static_cast<unsigned>(size));
        offset += size;
    }
    md5.finalize();
    return md5.hexdigest();
}

TEST(Md5Pieces, MatchOpenSslOnRandomInputs)
{
    // A fixed seed makes every run feed the same bytes.
    std::mt19937 engine(20261214);
    const std::vector<std::vector<unsigned>> pieceSizes = {{1}, {63, 1, 65}, {7, 0, 13, 127}, {64}, {1000, 24}, {1024}};
    // The sizes straddle MD5's 64-byte block and its 56-byte padding limit. Up to 55 bytes the
    // length fits in the last block, while 56 needs one more, and 119 against 120 repeats this one
    // block later.
    for (std::size_t size : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u, 4097u, 100003u}) {
        const std::string bytes = digestref::randomBytes(size, engine);
        const std::string expected = digestref::opensslHex(EVP_md5(), bytes);
        for (const auto& sizes : pieceSizes)
            EXPECT_EQ(md5HexInPieces(bytes, sizes), expected) << size << " bytes";
    }
}

// The bit count passes 2^32 after 512 MiB, which game images often exceed.
TEST(Md5Pieces, CarriesTheBitCountPastFourGigabits)
{
    std::mt19937 engine(7);
    const std::string block = digestref::randomBytes(1 << 20, engine);
    // 513 blocks of 1 MiB come to 513 MiB, just past 512 MiB, which is 2^32 bits.
    constexpr int kBlocks = 513;

    helmkit::MD5 md5;
    EVP_MD_CTX* reference = EVP_MD_CTX_new();
    ASSERT_EQ(EVP_DigestInit_ex(reference, EVP_md5(), nullptr), 1);
    for (int i = 0; i < kBlocks; ++i) {
        md5.update(block.data(), static_cast<int>(block.size()));
        EVP_DigestUpdate(reference, block.data(), block.size());
    }
    // The tail leaves the total short of a whole block, so the final padding crosses the large
    // count.
    md5.update("tail", 4);
    EVP_DigestUpdate(reference, "tail", 4);
    unsigned char out[16];
    EVP_DigestFinal_ex(reference, out, nullptr);
    EVP_MD_CTX_free(reference);
    md5.finalize();
    EXPECT_EQ(md5.hexdigest(), digestref::toHex(out, sizeof out));
}

TEST(Md5Lifecycle, HexdigestOnlyOnceFinalized)
{
    helmkit::MD5 md5;
    md5.update("abc", 3);
    // Before finalize the digest reads as empty.
    EXPECT_EQ(md5.hexdigest(), "");
    md5.finalize();
    EXPECT_EQ(md5.hexdigest(), "900150983cd24fb0d6963f7d28e17f72");
    // A second finalize must leave the digest as it was.
    md5.finalize();
    EXPECT_EQ(md5.hexdigest(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5Lifecycle, InitStartsOver)
{
    helmkit::MD5 md5;
    md5.update("partial", 7);
    md5.init();
    md5.update("a", 1);
    md5.update("", 0);
    // A negative length is expected to add nothing, since the result still equals the digest of
    // "abc".
    md5.update("ignored", -3);
    md5.update("bc", 2);
    md5.finalize();
    EXPECT_EQ(md5.hexdigest(), "900150983cd24fb0d6963f7d28e17f72");

    // init after finalize clears the digest. Finalizing with nothing fed gives the empty-input
    // digest.
    md5.init();
    EXPECT_EQ(md5.hexdigest(), "");
    md5.finalize();
    EXPECT_EQ(md5.hexdigest(), "d41d8cd98f00b204e9800998ecf8427e");
}

} // namespace
