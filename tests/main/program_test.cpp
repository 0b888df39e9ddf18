#include "program_fixture.h"

#include "BuildInfo.h"

#include <helmkit/process.h>
#include <helmkit/strings.h>

#include <gtest/gtest.h>

#include <QProcess>

#include <fstream>
#include <regex>
#include <thread>

namespace fs = std::filesystem;
using maintest::ProgramRun;
using maintest::waitFor;

namespace {

// The line the program logs last, as the log file writes it (other lines may hold the
// word, "covers" for one).
constexpr const char* kEndLine = "I | over";

fs::perms accessOf(const fs::path& path)
{
    return fs::status(path).permissions() & fs::perms::all;
}

TEST_F(ProgramRun, LaysOutTheDataFolderAndEndsCleanly)
{
    ASSERT_EQ(run(0), 0);
    fs::create_directories(dataDir() / "tmp/old-installer");
    std::ofstream(dataDir() / "tmp/old-installer/setup.sh") << "left over";
    std::ofstream(dataDir() / "tmp/update.bin") << "left over";

    ASSERT_EQ(run(0), 0);

    for (const char* dir : {"", "tmp", "cache", "logs"}) {
        SCOPED_TRACE(dir);
        EXPECT_TRUE(fs::is_directory(dataDir() / dir));
    }
    for (const char* dir : {"", "tmp", "cache"})
        EXPECT_EQ(accessOf(dataDir() / dir), fs::perms::owner_all) << dir;
    EXPECT_TRUE(fs::is_empty(dataDir() / "tmp"));
    EXPECT_TRUE(fs::exists(dataDir() / "orvane.db"));
    EXPECT_TRUE(fs::is_directory(home() / "Games"));

    const std::string config = testsupport::readFile(dataDir() / "orvane.cfg");
    EXPECT_NE(config.find(std::string("LastInteriorVersion=") + INTERIOR_VERSION), std::string::npos);
    EXPECT_TRUE(std::regex_search(config, std::regex("\nDeviceId=[0-9]{1,10}(\r?\n|$)"))) << config;

    const std::string log = logText();
    EXPECT_TRUE(std::regex_search(
        log, std::regex("\n[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} I \\| interior version: "
                        "[0-9a-f]{7}, build time: [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\r\n")))
        << log;
    EXPECT_EQ(logLines("interior version"), 2);
    EXPECT_TRUE(std::regex_search(log, std::regex(" I \\| over\r\n$"))) << log;
}

// The service's base addresses the cache cases start the program with, as the settings
// keep them.
constexpr const char* kServiceUrl = "http://127.0.0.1:9";
constexpr const char* kUpdateUrl = "https://127.0.0.1:10";
const std::string kServiceUrls = "http://127.0.0.1:9 http://127.0.0.1:9 https://127.0.0.1:10 http://127.0.0.1:9";

struct CacheCase {
    const char* name;
    std::string storedBuild;
    std::string storedService;
    bool kept;
};

class CacheOnChange : public ProgramRun, public ::testing::WithParamInterface<CacheCase> {};

// Cached answers carry addresses of the service that gave them: a service found at
// other addresses (the demo service on other ports) must not be sent to the old ones.
TEST_P(CacheOnChange, EmptiesTheCacheForANewBuildOrAnotherService)
{
    testsupport::ScopedEnv api("ORVANE_CLIENT_API_URL", kServiceUrl);
    testsupport::ScopedEnv service("ORVANE_SERVICE_URL", kServiceUrl);
    testsupport::ScopedEnv update("ORVANE_UPDATE_URL", kUpdateUrl);
    testsupport::ScopedEnv images("ORVANE_IMAGE_URL", kServiceUrl);
    fs::create_directories(dataDir() / "cache");
    std::ofstream(dataDir() / "cache/answer") << "cached";
    std::ofstream(dataDir() / "orvane.cfg") << "[Set]\nLastInteriorVersion=" << GetParam().storedBuild
                                            << "\nLastServiceUrls=" << GetParam().storedService << "\n";

    ASSERT_EQ(run(0), 0);

    EXPECT_EQ(fs::exists(dataDir() / "cache/answer"), GetParam().kept);
    const std::string config = testsupport::readFile(dataDir() / "orvane.cfg");
    EXPECT_NE(config.find(std::string("LastInteriorVersion=") + INTERIOR_VERSION), std::string::npos);
    EXPECT_NE(config.find("LastServiceUrls=" + kServiceUrls), std::string::npos) << config;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CacheOnChange,
    ::testing::Values(CacheCase{"SameBuildAndService", INTERIOR_VERSION, kServiceUrls, true},
                      CacheCase{"FirstStart", "", "", false},
                      CacheCase{"OtherBuild", "zzzzzzz", kServiceUrls, false},
                      CacheCase{"ServiceOnOtherPorts", INTERIOR_VERSION,
                                "http://127.0.0.1:7 http://127.0.0.1:7 https://127.0.0.1:8 http://127.0.0.1:7", false},
                      CacheCase{"OtherImageHost", INTERIOR_VERSION,
                                "http://127.0.0.1:9 http://127.0.0.1:9 https://127.0.0.1:10 http://img.invalid", false},
                      // Filled by a build that did not record the service.
                      CacheCase{"ServiceNotRecorded", INTERIOR_VERSION, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramRun, MissingThemeEndsWithOneBeforeAnyWindow)
{
    // A copy of the program in a folder without the theme files beside it.
    const fs::path program = home() / "bin/orvane";
    fs::create_directories(program.parent_path());
    fs::copy_file(ORVANE_PROGRAM, program);

    EXPECT_EQ(run(0, program), 1);

    EXPECT_EQ(logLines("fail to register resource. " + (home() / "bin/theme/ov_night.rcc").string()), 1);
    EXPECT_EQ(logLines(kEndLine), 0);
    EXPECT_FALSE(fs::exists(dataDir() / "orvane.db"));
    EXPECT_FALSE(fs::exists(instanceSocket()));
}

TEST_F(ProgramRun, SecondCopyBringsTheFirstToTheFrontAndEnds)
{
    helmkit::Process first;
    ASSERT_TRUE(first.start(helmkit::utf8ToWide(ORVANE_PROGRAM)));
    ASSERT_TRUE(waitFor([&] { return fs::exists(instanceSocket()); }));

    EXPECT_EQ(run(std::nullopt), 0);

    EXPECT_TRUE(waitFor([&] { return logLines("another copy asked for the window") == 1; }));
    EXPECT_EQ(logLines("interior version"), 1);
    EXPECT_FALSE(first.waitFor(0));
    first.terminate();
}

// Another session of the same user (another runtime folder) starts the program on
// the same data folder: that copy cannot bring the first one forward and must not
// use its library, so it says why, with the folder, and ends; the first runs on.
TEST_F(ProgramRun, ACopyOfAnotherSessionOnTheSameDataFolderSaysWhyAndEnds)
{
    helmkit::Process first;
    ASSERT_TRUE(first.start(helmkit::utf8ToWide(ORVANE_PROGRAM)));
    ASSERT_TRUE(waitFor([&] { return fs::exists(instanceSocket()); }));
    const fs::path otherRuntime = home() / "run2";
    fs::create_directories(otherRuntime);
    fs::permissions(otherRuntime, fs::perms::owner_all);

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(otherRuntime.string()));
    second.setProcessEnvironment(environment);
    second.start(QString::fromUtf8(ORVANE_PROGRAM), {});
    ASSERT_TRUE(second.waitForFinished(30000)) << "the second copy runs";

    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 1);
    const std::string told = second.readAllStandardError().toStdString();
    EXPECT_NE(told.find(dataDir().string()), std::string::npos) << told;
    EXPECT_EQ(logLines("a copy of another session uses the data folder"), 1);
    EXPECT_EQ(logLines("another copy asked for the window"), 0);
    EXPECT_FALSE(first.waitFor(0));
    first.terminate();
}

TEST_F(ProgramRun, RestartCodeStartsExactlyOneNewCopy)
{
    ASSERT_EQ(run(773), 0);

    ASSERT_TRUE(waitFor([&] { return logLines("interior version") == 2 && fs::exists(instanceSocket()); }));
    // Give a copy that wrongly restarted again the time to show up.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(runningCopies().size(), 1u);
    EXPECT_EQ(logLines("interior version"), 2);
    EXPECT_EQ(logLines(kEndLine), 1);
}

} // namespace
