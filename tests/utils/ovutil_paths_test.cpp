#include "utils/Config.h"
#include "utils/OvUtil.h"

#include "support/isolated_home.h"

#include <helmkit/strings.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

struct RomPathCase {
    const char* name;
    // The stored RomPath, made from the test's home folder.
    std::function<std::string(const fs::path& home)> stored;
    // The RomPath in use after start-up; empty: the games folder of the data folder.
    std::function<std::string(const fs::path& home)> expected;
    bool created;
};

class RomPathAtStart : public testsupport::IsolatedHome, public ::testing::WithParamInterface<RomPathCase> {
protected:
    void TearDown() override
    {
        delete OvUtil::config;
        OvUtil::config = nullptr;
        IsolatedHome::TearDown();
    }
};

TEST_P(RomPathAtStart, SettlesTheGameFolder)
{
    // A plain file where a disk would be mounted makes the folder under it unreachable.
    std::ofstream(home() / "unmounted") << "";
    const fs::path dataDir = dataHome() / "Orvane";
    fs::create_directories(dataDir);
    const std::string stored = GetParam().stored(home());
    std::ofstream(dataDir / "orvane.cfg") << "[Set]\nRomPath=" << stored << "\n";

    OvUtil::initPathAndLog();

    const std::string expected = GetParam().expected(home()).empty() ? (dataDir / "games").string()
                                                                      : GetParam().expected(home());
    EXPECT_EQ(helmkit::wideToUtf8(OvUtil::config->RomPath), expected);
    EXPECT_EQ(fs::is_directory(expected), GetParam().created);
    // What is kept in memory is what the next save stores.
    OvUtil::config->save();
    EXPECT_EQ(Config(OvUtil::configPath).RomPath, OvUtil::config->RomPath);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, RomPathAtStart,
    ::testing::Values(
        RomPathCase{"Empty", [](const fs::path&) { return std::string(); },
                    [](const fs::path&) { return std::string(); }, true},
        RomPathCase{"RelativeToTheWorkingFolder", [](const fs::path&) { return std::string("D:\\Games"); },
                    [](const fs::path&) { return std::string(); }, true},
        RomPathCase{"Creatable", [](const fs::path& home) { return (home / "Library/Games").string(); },
                    [](const fs::path& home) { return (home / "Library/Games").string(); }, true},
        RomPathCase{"Unreachable", [](const fs::path& home) { return (home / "unmounted/Games").string(); },
                    [](const fs::path& home) { return (home / "unmounted/Games").string(); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
