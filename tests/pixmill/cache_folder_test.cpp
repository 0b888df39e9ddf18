/*
 * Tests the pixmill cache folder. emptyWhenDue empties a folder and rewrites its stamp file with
 * the given time when the stamp is missing, empty, unparsable, in the future or more than twelve
 * hours old. cacheFolderPath and prepareCacheFolder place the folder under the user's cache home
 * and leave it with owner-only permissions. parseCacheIndex reads an index of key and entry pairs,
 * and refuses other shapes.
 */
#include "pixmill/CacheFolder.h"
#include "pixmill/CacheIndex.h"

#include "support/isolated_home.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// A fixed time is passed in, so every stamp is written relative to it; 43200 seconds is twelve
// hours.
constexpr std::uint64_t kNow = 1'800'000'000;

struct StampCase {
    const char* name;
    std::optional<std::string> stamp; // nothing: no stamp file
    bool emptied;
};

class CacheFolderStamp : public ::testing::TestWithParam<StampCase> {};

TEST_P(CacheFolderStamp, EmptiesOnlyWhenDue)
{
    const StampCase& c = GetParam();
    testsupport::TempDir dir;
    dir.write("0123abcd", "picture");
    dir.write("sub/nested", "x");
    if (c.stamp)
        dir.write("QtPixmill.json", *c.stamp);

    EXPECT_EQ(pixmill::emptyWhenDue(dir.path().wstring(), kNow), c.emptied);

    EXPECT_EQ(fs::exists(dir / "0123abcd"), !c.emptied);
    EXPECT_EQ(fs::exists(dir / "sub"), !c.emptied);
    // An emptied folder gets kNow as its new stamp; a kept one keeps its stamp text unchanged.
    const std::string expectedStamp = c.emptied ? std::to_string(kNow) : c.stamp.value_or("");
    EXPECT_EQ(testsupport::readFile(dir / "QtPixmill.json"), expectedStamp);
}

INSTANTIATE_TEST_SUITE_P(
    Stamps, CacheFolderStamp,
    ::testing::Values(StampCase{"first_start", std::nullopt, true},
                      StampCase{"empty_stamp", "", true},
                      StampCase{"exactly_twelve_hours", std::to_string(kNow - 43200), false},
                      StampCase{"one_second_more", std::to_string(kNow - 43201), true},
                      StampCase{"recent_with_blanks_and_tail", "  " + std::to_string(kNow - 60) + "xyz", false},
                      StampCase{"in_the_future", std::to_string(kNow + 1), true},
                      StampCase{"not_a_number", "yesterday", true}),
    [](const auto& info) { return std::string(info.param.name); });

class CacheFolderPlace : public testsupport::IsolatedHome {};

TEST_F(CacheFolderPlace, LivesInTheUsersCacheAndIsPrivate)
{
    const std::wstring dir = pixmill::cacheFolderPath();
    EXPECT_EQ(fs::path(dir), cacheHome() / "QtPixmillCaches");

    fs::create_directories(fs::path(dir));
    // Starting from every permission bit shows that prepareCacheFolder narrows them to owner_all,
    // which is 0700.
    fs::permissions(fs::path(dir), fs::perms::all);
    ASSERT_TRUE(pixmill::prepareCacheFolder(dir));
    EXPECT_EQ(fs::status(fs::path(dir)).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(CacheIndexFile, ReadsPairsKeyedByUtf16CodeUnits)
{
    // Keys are arrays of UTF-16 code units: [48, 97] is "0a" and [98] is "b". The extra field is
    // ignored, and a size of 12.9 comes out as 12.
    const auto index = pixmill::parseCacheIndex(R"([
        [[48, 97], {"filename": "0a", "lastModifiedTime": "Tue, 01 Jan 2030 00:00:00 GMT", "size": 1024, "extra": 1}],
        [[98], {"filename": "b", "lastModifiedTime": "1700000000", "size": 12.9}],
        [[98], {"filename": "second b", "lastModifiedTime": "0", "size": 1}]
    ])");
    ASSERT_TRUE(index);
    ASSERT_EQ(index->size(), 2u);
    EXPECT_EQ(index->at(L"0a").lastModifiedTime, "Tue, 01 Jan 2030 00:00:00 GMT");
    EXPECT_EQ(index->at(L"0a").size, 1024u);
    EXPECT_EQ(index->at(L"b").filename, "b") << "the first of two equal keys wins";
    EXPECT_EQ(index->at(L"b").size, 12u);
}

TEST(CacheIndexFile, RefusesOtherShapes)
{
    // Refused: empty text, an object, an element that is not a pair, a pair without a key array,
    // an entry without lastModifiedTime, a key given as a string, and a size given as a string.
    for (const char* text : {"", "{}", "[1]", "[[[48]]]", R"([[[48], {"filename": "x", "size": 1}]])",
                             R"([["0", {"filename": "x", "lastModifiedTime": "", "size": 1}]])",
                             R"([[[48], {"filename": "x", "lastModifiedTime": "", "size": "big"}]])"})
        EXPECT_FALSE(pixmill::parseCacheIndex(text)) << text;
}

} // namespace
