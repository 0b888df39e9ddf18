// The library's addresses made for the service's base addresses of an earlier run (the
// download list's pictures, covers given as whole addresses, the emulators' archives)
// follow the service to where it is configured now, at start-up.

#include "main/StoredAddresses.h"

#include "db/DbUtil.h"
#include "db/storage/Connection.h"
#include "support/isolated_home.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "utils/Config.h"
#include "utils/OvUtil.h"
#include "utils/web/BaseUrls.h"

#include <helmkit/strings.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>

namespace {

// The demo service of the last run, and of this one on other ports, its pictures now
// on a host of their own.
const BaseUrls kEarlierService{"http://127.0.0.1:7", "http://127.0.0.1:7", "https://127.0.0.1:8",
                               "http://127.0.0.1:7"};
const BaseUrls kMovedService{"http://127.0.0.1:9", "http://127.0.0.1:9", "https://127.0.0.1:10",
                             "http://127.0.0.1:11"};

constexpr uint64_t kCoveredGame = 1000001;   // a cover given as a whole address, in a row whose
                                             // file list cannot be read
constexpr uint64_t kPathGame = 1000002;      // a cover given as a path of the image host
constexpr uint64_t kMirroredGame = 1000003;  // a cover on a host of its own
constexpr uint64_t kImportedGame = 5;        // the program's own picture
constexpr int64_t kGameTask = 1;
constexpr int64_t kEmulatorTask = 2;
constexpr int64_t kServedEmulator = 1200001;   // archive on the earlier service host
constexpr int64_t kMirroredEmulator = 1200002; // archive on a mirror
constexpr int64_t kCurrentEmulator = 1200003;  // archive on the service host of this run

// What each stored address is after the start-up step.
struct AddressesAfter {
    std::string coveredGame;
    std::string taskPicture;
    std::string servedArchive;
    std::string mirroredArchive;
};

struct FollowCase {
    const char* name;
    std::string recorded; // LastServiceUrls of the earlier run
    AddressesAfter after;
};

void PrintTo(const FollowCase& c, std::ostream* os)
{
    *os << c.name;
}

// Unchanged: what the rows hold before the step.
const AddressesAfter kStored{"http://127.0.0.1:7/images/cover/1000001.png",
                             "http://127.0.0.1:7/images/cover/1000001.png?w=2#top",
                             "http://127.0.0.1:7/files/emulators/standin-gba.zip", "https://mirror.test/gba.zip"};

class FollowService : public testsupport::IsolatedHome, public ::testing::WithParamInterface<FollowCase> {
protected:
    void SetUp() override
    {
        IsolatedHome::SetUp();
        configuredBefore_ = configuredBaseUrls();
        setConfigured(kMovedService);
        OvUtil::config = new Config(helmkit::utf8ToWide((home() / "orvane.cfg").string()));
        DbUtil::init(helmkit::utf8ToWide(dbPath()));
        storeRows();
    }

    void TearDown() override
    {
        delete OvUtil::config;
        OvUtil::config = nullptr;
        setConfigured(configuredBefore_);
        IsolatedHome::TearDown();
    }

    static void setConfigured(const BaseUrls& urls)
    {
        clientApiBaseUrl = urls.clientApi;
        serviceBaseUrl = urls.service;
        updateBaseUrl = urls.update;
        imageBaseUrl = urls.image;
    }

    std::string dbPath() const { return (home() / "orvane.db").string(); }

    // The setting as the earlier run saved it.
    static void record(const std::string& text)
    {
        OvUtil::config->LastServiceUrls = helmkit::utf8ToWide(text);
        OvUtil::config->save();
    }

    static void storeRows()
    {
        auto storage = DbUtil::storage();
        const std::pair<uint64_t, std::string> covers[] = {{kCoveredGame, kStored.coveredGame},
                                                           {kPathGame, "/images/cover/1000002.png"},
                                                           {kMirroredGame, "https://cdn.test/covers/3.png"},
                                                           {kImportedGame, ":/icon/orvane.png"}};
        for (const auto& [id, icon] : covers) {
            db::Game game;
            game.id = id;
            game.icon = icon;
            game.name = "game " + std::to_string(id);
            storage->replace(game);
        }
        storage->connection().execute("UPDATE Game SET filenames = 'not json' WHERE id = " +
                                      std::to_string(kCoveredGame));
        const std::pair<int64_t, std::string> pictures[] = {{kGameTask, kStored.taskPicture},
                                                            {kEmulatorTask, ":/icon/ic_download.svg"}};
        for (const auto& [id, ico] : pictures) {
            db::DownloadTask task;
            task.id = id;
            task.ico = helmkit::utf8ToWide(ico);
            storage->replace(task);
        }
        const std::pair<int64_t, std::string> archives[] = {
            {kServedEmulator, kStored.servedArchive},
            {kMirroredEmulator, kStored.mirroredArchive},
            {kCurrentEmulator, "http://127.0.0.1:9/files/emulators/standin-nds.zip"}};
        for (const auto& [id, url] : archives) {
            db::Emulator emulator;
            emulator.id = id;
            emulator.download_url = url;
            storage->replace(emulator);
        }
    }

    template <class Row>
    static Row row(const db::storage::IdOf<Row>& id)
    {
        Row found;
        EXPECT_TRUE(DbUtil::getById<Row>(id, found)) << id;
        return found;
    }

    static AddressesAfter addresses()
    {
        using db::storage::Query;
        const auto covers = DbUtil::storage()->select(
            &db::Game::icon, Query<db::Game>().where(&db::Game::id, db::storage::Cmp::Equal, kCoveredGame));
        EXPECT_EQ(covers.size(), 1u);
        return {covers.empty() ? std::string() : covers.front(), helmkit::wideToUtf8(row<db::DownloadTask>(kGameTask).ico),
                row<db::Emulator>(kServedEmulator).download_url, row<db::Emulator>(kMirroredEmulator).download_url};
    }

    // The rows whose addresses no case may change.
    static void expectOthersKept()
    {
        EXPECT_EQ(row<db::Game>(kPathGame).icon, "/images/cover/1000002.png");
        EXPECT_EQ(row<db::Game>(kMirroredGame).icon, "https://cdn.test/covers/3.png");
        EXPECT_EQ(row<db::Game>(kImportedGame).icon, ":/icon/orvane.png");
        EXPECT_EQ(row<db::DownloadTask>(kEmulatorTask).ico, L":/icon/ic_download.svg");
        EXPECT_EQ(row<db::Emulator>(kCurrentEmulator).download_url, "http://127.0.0.1:9/files/emulators/standin-nds.zip");
    }

    static void expectAddresses(const AddressesAfter& expected)
    {
        const AddressesAfter found = addresses();
        EXPECT_EQ(found.coveredGame, expected.coveredGame);
        EXPECT_EQ(found.taskPicture, expected.taskPicture);
        EXPECT_EQ(found.servedArchive, expected.servedArchive);
        EXPECT_EQ(found.mirroredArchive, expected.mirroredArchive);
        expectOthersKept();
    }

    std::string savedSettings() const { return testsupport::readFile(home() / "orvane.cfg"); }

private:
    BaseUrls configuredBefore_;
};

TEST_P(FollowService, BringsTheLibrarysAddressesOverAndRecordsTheService)
{
    record(GetParam().recorded);

    OvUtil::followServiceAddresses();

    expectAddresses(GetParam().after);
    EXPECT_EQ(OvUtil::config->LastServiceUrls, helmkit::utf8ToWide(baseUrlsText(kMovedService)));
    EXPECT_NE(savedSettings().find("LastServiceUrls=" + baseUrlsText(kMovedService)), std::string::npos)
        << savedSettings();

    // The next start finds the service recorded and changes nothing.
    OvUtil::followServiceAddresses();
    expectAddresses(GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    EarlierRuns, FollowService,
    ::testing::Values(
        FollowCase{"ServiceOnOtherPorts", baseUrlsText(kEarlierService),
                   {"http://127.0.0.1:11/images/cover/1000001.png",
                    "http://127.0.0.1:11/images/cover/1000001.png?w=2#top",
                    "http://127.0.0.1:9/files/emulators/standin-gba.zip", kStored.mirroredArchive}},
        // The service did not move: the library is not looked at.
        FollowCase{"SameService", baseUrlsText(kMovedService), kStored},
        // Filled by a build that did not record the service: nothing can be moved, and
        // no archive is fetched from a host that may be gone.
        FollowCase{"ServiceNotRecorded", "", {kStored.coveredGame, kStored.taskPicture, "", ""}},
        FollowCase{"UnreadableRecord", "http://127.0.0.1:7  http://127.0.0.1:7",
                   {kStored.coveredGame, kStored.taskPicture, "", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

// Another program holds the library for longer than a write waits: nothing changes, the
// failure is logged and the service is not recorded, so that the next start moves the
// addresses.
TEST_F(FollowService, ALibraryThatCannotBeWrittenIsTriedAgainAtTheNextStart)
{
    record(baseUrlsText(kEarlierService));
    {
        db::storage::Connection holder(dbPath());
        holder.execute("BEGIN EXCLUSIVE");
        testsupport::LogCapture log("%L | %v");

        OvUtil::followServiceAddresses();

        EXPECT_NE(log.text().find("E | the library's addresses cannot follow"), std::string::npos) << log.text();
        holder.execute("ROLLBACK");
    }
    expectAddresses(kStored);
    EXPECT_EQ(OvUtil::config->LastServiceUrls, helmkit::utf8ToWide(baseUrlsText(kEarlierService)));

    OvUtil::followServiceAddresses();

    EXPECT_EQ(addresses().servedArchive, "http://127.0.0.1:9/files/emulators/standin-gba.zip");
    EXPECT_EQ(OvUtil::config->LastServiceUrls, helmkit::utf8ToWide(baseUrlsText(kMovedService)));
}

struct MoveCase {
    const char* name;
    std::string address;
    std::string oldBase;
    std::optional<std::string> moved; // onto "http://new.test:9"
};

void PrintTo(const MoveCase& c, std::ostream* os)
{
    *os << c.name;
}

class MovedAddress : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MovedAddress, MovesOnlyAddressesOfTheOldHost)
{
    EXPECT_EQ(movedAddress(GetParam().address, GetParam().oldBase, "http://new.test:9"), GetParam().moved);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, MovedAddress,
    ::testing::Values(
        MoveCase{"PathQueryAndFragmentKept", "http://127.0.0.1:7/a/b%20c.png?w=2&h=3#top", "http://127.0.0.1:7",
                 "http://new.test:9/a/b%20c.png?w=2&h=3#top"},
        MoveCase{"TheBaseItself", "http://127.0.0.1:7", "http://127.0.0.1:7", "http://new.test:9"},
        MoveCase{"SchemeAndHostInOtherCase", "HTTP://Img.Example.COM/a.png", "http://img.example.com",
                 "http://new.test:9/a.png"},
        MoveCase{"PortWrittenOut", "https://img.example.com:443/a.png", "https://img.example.com",
                 "http://new.test:9/a.png"},
        MoveCase{"IPv6Host", "http://[::1]/a.png", "http://[::1]:80", "http://new.test:9/a.png"},
        MoveCase{"OtherPortThatBeginsAlike", "http://127.0.0.1:70/a.png", "http://127.0.0.1:7", std::nullopt},
        MoveCase{"OtherHostThatBeginsAlike", "http://127.0.0.1:7.evil.test/a.png", "http://127.0.0.1:7", std::nullopt},
        MoveCase{"OtherScheme", "https://127.0.0.1:7/a.png", "http://127.0.0.1:7", std::nullopt},
        MoveCase{"UserInformation", "http://someone@127.0.0.1:7/a.png", "http://127.0.0.1:7", std::nullopt},
        MoveCase{"ResourcePath", ":/icon/orvane.png", "http://127.0.0.1:7", std::nullopt},
        MoveCase{"PathOfTheImageHost", "/images/cover/1.png", "http://127.0.0.1:7", std::nullopt},
        MoveCase{"Empty", "", "http://127.0.0.1:7", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
