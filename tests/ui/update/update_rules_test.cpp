/*
 * Checks the pure rules behind the update: how an offered version compares with the program's own
 * version, how a download address is moved to https, and which file name the installer is saved
 * under. Each group is a table of inputs and expected answers, printed with the input when a case
 * fails.
 */
#include "ui/update/UpdateRules.h"

#include <gtest/gtest.h>

namespace {

struct VersionCase {
    const char* offered;
    VersionCheck expected;
};

class CompareVersions : public ::testing::TestWithParam<VersionCase> {};

TEST_P(CompareVersions, AgainstTheProgramsOwnVersion)
{
    // Every offered version is compared with 1.0.0 as the program's own version.
    EXPECT_EQ(compareVersions(GetParam().offered, "1.0.0"), GetParam().expected) << GetParam().offered;
}

// 1.10.0 is Newer, so parts compare by number and not by text; offers without exactly three
// dot-separated parts, including the empty one, are BadOffered.
INSTANTIATE_TEST_SUITE_P(Offers, CompareVersions,
                         ::testing::Values(VersionCase{"1.0.0", VersionCheck::Same},
                                           VersionCase{"1.0.1", VersionCheck::Newer},
                                           VersionCase{"2.0.0", VersionCheck::Newer},
                                           VersionCase{"1.10.0", VersionCheck::Newer},
                                           VersionCase{"0.9.9", VersionCheck::Older},
                                           VersionCase{"1.0.x", VersionCheck::Newer},  // equal in value
                                           VersionCase{"01.0.0", VersionCheck::Newer}, // equal in value
                                           VersionCase{"0.x.9", VersionCheck::Older},
                                           VersionCase{"1.0", VersionCheck::BadOffered},
                                           VersionCase{"1.0.0.1", VersionCheck::BadOffered},
                                           VersionCase{"", VersionCheck::BadOffered},
                                           VersionCase{"1..0", VersionCheck::Newer}));

TEST(CompareVersions, AnOwnVersionOfTheWrongShapeIsReported)
{
    // A malformed own version is reported as BadLocal and not as a bad offer.
    EXPECT_EQ(compareVersions("1.1.0", "1.0"), VersionCheck::BadLocal);
    // Two identical strings give Same even when neither has three parts.
    EXPECT_EQ(compareVersions("1.0", "1.0"), VersionCheck::Same);
}

TEST(HttpsAddress, RewritesOnlyThePlainScheme)
{
    // Only the scheme is rewritten, and it is matched without regard to case; an http address
    // later in the query stays as it is. An https address passes through unchanged, and anything
    // else, including no scheme, gives an empty string.
    const std::pair<const char*, const char*> cases[] = {
        {"http://127.0.0.1:8/files/a.exe", "https://127.0.0.1:8/files/a.exe"},
        {"HTTP://host/x?next=http://other/", "https://host/x?next=http://other/"},
        {"https://host/setup.exe", "https://host/setup.exe"},
        {"ftp://host/setup.exe", ""},
        {"file:///tmp/setup.exe", ""},
        {"/files/setup.exe", ""},
        {"", ""},
    };
    for (const auto& [address, expected] : cases)
        EXPECT_EQ(httpsAddress(address), expected) << address;
}

TEST(InstallerFileName, TakesThePathsLastSegmentOrTheFallback)
{
    // The name is the last path segment after percent-decoding, with the query and fragment
    // ignored. An empty segment or one that decodes to .. falls back to OrvaneSetup.exe, and a
    // segment that decodes into ../../x.exe keeps only x.exe.
    const std::pair<const char*, const wchar_t*> cases[] = {
        {"https://host/update/OrvaneSetup-1.1.0.exe", L"OrvaneSetup-1.1.0.exe"},
        {"https://host/get?file=../../evil.exe", L"get"},
        {"https://host/dl/Setup%201.exe#frag", L"Setup 1.exe"},
        {"https://host/dl/", L"OrvaneSetup.exe"},
        {"https://host", L"OrvaneSetup.exe"},
        {"https://host/dl/..%2F..%2Fx.exe", L"x.exe"},
        {"https://host/dl/%2E%2E", L"OrvaneSetup.exe"},
    };
    for (const auto& [address, expected] : cases)
        EXPECT_EQ(installerFileName(address), expected) << address;
}

} // namespace
