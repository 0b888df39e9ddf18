// The emulator table kept in step with the demo service's catalogue, and the
// catalogue records as library rows.

#include "emulator_fixture.h"
#include "support/demo_service.h"
#include "support/stall_meter.h"
#include "support/wait.h"

#include "emulator/CatalogueRows.h"
#include "utils/EmulatorUtil.h"
#include "utils/web/OvHttp.h"
#include "utils/web/BaseUrls.h"
#include "utils/web/apifox/ListBound.h"
#include "db/DbUtil.h"
#include "utils/EmuType.h"
#include "utils/Handler.h"

#include <helmkit/paths.h>
#include <helmkit/strings.h>

#include <QCoreApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <iostream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Tests that keep the emulator table in step with a local demo service's catalogue, and that turn
// catalogue records into library rows. SetUp creates the answer cache folder, hands the HTTP layer
// that folder, the fixture's config and the thread pool, then points the client API, service and
// update base URLs at the demo service. Each test alters the demo's answer or the table, calls
// EmulatorUtil::updateEmulators, and reads the table back through DbUtil. TearDown drops the demo,
// waits for the pool's tasks and only then clears the HTTP setup those tasks were given. The
// CatalogueRows tests call toDbGame and toDbEmulator directly, with no service.
class CatalogueSync : public EmulatorTest {
protected:
    void SetUp() override
    {
        EmulatorTest::SetUp();
        Handler::init();
        fs::create_directories(dataDir() / "cache");
        OVHttp::setup({wide(dataDir() / "cache"), config.get(), &pool, [] { return std::wstring(L"1"); }, "1.0.0",
                       "abc1234"});
        demo = std::make_unique<testsupport::DemoService>(home() / "demo");
        // All three base URLs name the demo, so every request the code under test makes is
        // answered by it.
        clientApiBaseUrl = serviceBaseUrl = updateBaseUrl = demo->base;
    }

    void TearDown() override
    {
        demo.reset();
        // Waits for queued requests before the HTTP setup they use is cleared on the next line.
        pool.waitForDone();
        OVHttp::setup({});
        EmulatorTest::TearDown();
    }

    apifox::EmulatorCatalogue catalogue()
    {
        apifox::EmulatorCatalogue catalogue;
        // A result of 1 is what these tests take as success; each call asks again and may be
        // answered from the cache.
        EXPECT_EQ(OVHttp::getEmulators(catalogue, std::make_shared<std::string>()), 1);
        return catalogue;
    }

    // The catalogue's record of the platform's emulator.
    apifox::EmulatorBase served(int type)
    {
        for (const auto& [group, list] : catalogue()) {
            for (const auto& e : list) {
                if (e.emulatortype == type)
                    return e;
            }
        }
        // Records a failure without stopping the test and returns an empty record, so the caller's
        // checks still run.
        ADD_FAILURE() << "no emulator for platform " << type;
        return {};
    }

    db::Emulator stored(int64_t id)
    {
        db::Emulator row;
        // A missing id fails the check and leaves a default row for the caller.
        EXPECT_TRUE(DbUtil::getById<db::Emulator>(id, row)) << id;
        return row;
    }

    // Given to the HTTP layer in SetUp; TearDown waits on it.
    QThreadPool pool;
    std::unique_ptr<testsupport::DemoService> demo;
};

TEST_F(CatalogueSync, ChangedVersionsNeedAnInstallUnchangedOnesKeepIt)
{
    // GBA is seeded with the served version and time, FC with an older version, MD with an older
    // update time; only GBA should stay installed.
    const apifox::EmulatorBase gba = served(GBA);
    const apifox::EmulatorBase fc = served(FC);
    const apifox::EmulatorBase md = served(MD);
    auto seed = [](const apifox::EmulatorBase& e, const std::string& version, const std::string& updated) {
        db::Emulator row;
        row.id = e.emulatorid;
        row.name = "old name";
        row.version = version;
        row.update_time = updated;
        row.installed = true;
        DbUtil::storage()->replace(row);
    };
    seed(gba, gba.version, gba.updatetime);
    seed(fc, "0.9", fc.updatetime);
    seed(md, md.version, "2020-01-01");
    // Id 42 is in no catalogue list: the sync keeps its row and its installed flag.
    db::Emulator gone;
    gone.id = 42;
    gone.installed = true;
    DbUtil::storage()->replace(gone);

    ASSERT_EQ(EmulatorUtil::updateEmulators(std::make_shared<std::string>()), 1);
    // Lets queued events run before the table is read.
    QCoreApplication::processEvents();

    EXPECT_TRUE(stored(gba.emulatorid).installed);
    EXPECT_EQ(stored(gba.emulatorid).name, gba.name);
    EXPECT_FALSE(stored(fc.emulatorid).installed);
    EXPECT_FALSE(stored(md.emulatorid).installed);
    EXPECT_TRUE(stored(42).installed);

    // PSP is not seeded, so its row is added, not installed, with the catalogue's fields.
    const apifox::EmulatorBase psp = served(PSP);
    const db::Emulator added = stored(psp.emulatorid);
    EXPECT_FALSE(added.installed);
    EXPECT_EQ(added.emu_type, PSP);
    EXPECT_EQ(added.bit, 64);
    EXPECT_EQ(added.executes, psp.execute);
    // Key configs are kept as JSON text, an absent default source written as null.
    EXPECT_EQ(added.key_configs, R"([{"defaultsource":null,"source":"keys.cfg","target":"cfg/keys.cfg"}])");
    std::size_t listed = 0;
    for (const auto& [group, list] : catalogue())
        listed += list.size();
    std::vector<db::Emulator> all;
    DbUtil::getAll(all);
    EXPECT_EQ(all.size(), listed + 1); // and the row the catalogue no longer lists
}

// A name becomes an install folder: one that climbs out of the emulator folders
// never reaches the table, the rest of the catalogue does.
TEST_F(CatalogueSync, EmulatorWhoseNameIsNoPlainNameIsSkipped)
{
    nlohmann::json answer = nlohmann::json::parse(demo->fetch("/index/index/emulators/"));
    std::vector<int64_t> renamed;
    // Depth-first, the first two records that carry emulatorid and execute are renamed: the first
    // to a path climbing four folders, the second to "..".
    std::function<void(nlohmann::json&)> renameFirstTwo = [&](nlohmann::json& value) {
        if (value.is_object() && value.contains("emulatorid") && value.contains("execute") && renamed.size() < 2) {
            value["name"] = renamed.empty() ? "../../../../x" : "..";
            renamed.push_back(value["emulatorid"].get<int64_t>());
            return;
        }
        for (auto& member : value) {
            if (member.is_structured())
                renameFirstTwo(member);
        }
    };
    renameFirstTwo(answer);
    ASSERT_EQ(renamed.size(), 2u);
    // The demo now serves the altered answer in place of its own.
    demo->misbehave({{"body", answer.dump()}});

    ASSERT_EQ(EmulatorUtil::updateEmulators(std::make_shared<std::string>()), 1);
    QCoreApplication::processEvents();

    std::vector<db::Emulator> all;
    DbUtil::getAll(all);
    EXPECT_FALSE(all.empty());
    for (const db::Emulator& row : all) {
        EXPECT_TRUE(helmkit::isPlainName(row.name)) << row.name;
        // Neither renamed id may appear, and every stored name is a plain name.
        EXPECT_EQ(std::count(renamed.begin(), renamed.end(), row.id), 0) << row.id;
    }
}

// The start-up chain stores the catalogue on its own thread: a catalogue as long as the
// readers take (a thousand emulators) stalls the window no longer than the demo
// service's own does.
TEST_F(CatalogueSync, ALongCatalogueIsStoredWithoutStallingTheWindow)
{
    // Runs the step on a thread of its own, as the chain does, while this thread
    // handles its events, until the step has returned and the table holds `rows`
    // rows (counted by their ids: reading them whole would stall this thread too).
    const auto storeWhileMeasuring = [](std::size_t rows) {
        // Measures stalls of this thread's event handling from construction; longest() gives the
        // largest seen.
        const testsupport::StallMeter stalls;
        std::atomic<int> result{0};
        // result stays 0 until the update returns, so the wait below also waits for the return,
        // not only for the rows.
        std::thread chain([&] { result = EmulatorUtil::updateEmulators(std::make_shared<std::string>()); });
        EXPECT_TRUE(testsupport::waitFor([&] {
            return result != 0
                && DbUtil::storage()->select(&db::Emulator::id, db::storage::Query<db::Emulator>()).size() >= rows;
        }));
        chain.join();
        EXPECT_EQ(result, 1);
        return stalls.longest();
    };
    std::size_t listed = 0;
    for (const auto& [group, list] : catalogue())
        listed += list.size();
    // The unaltered catalogue gives the stall to compare against.
    const auto reference = storeWhileMeasuring(listed);

    // The first platform's list grows until the catalogue holds as many as it may.
    const std::size_t kLong = apifox::kMaxListEntries - listed;
    nlohmann::json answer = nlohmann::json::parse(demo->fetch("/index/index/emulators/"));
    std::function<bool(nlohmann::json&)> lengthenFirstList = [&](nlohmann::json& value) {
        if (value.is_array() && !value.empty() && value[0].is_object() && value[0].contains("emulatorid")) {
            const nlohmann::json model = value[0];
            value = nlohmann::json::array();
            // The loop runs kLong + 1 times; ids from 5000000 are new, so with the rows kept from
            // the first run the table reaches at least listed + kLong rows.
            for (std::size_t i = 0; i <= kLong; ++i) {
                nlohmann::json emulator = model;
                emulator["emulatorid"] = 5000000 + i;
                emulator["name"] = "Long" + std::to_string(i);
                value.push_back(emulator);
            }
            return true;
        }
        for (auto& member : value) {
            if (member.is_structured() && lengthenFirstList(member))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(lengthenFirstList(answer));
    demo->misbehave({{"body", answer.dump()}});
    // Else the answer cache hands back the first answer.
    fs::remove_all(dataDir() / "cache");
    // The folder is made again so the cache still has somewhere to write.
    fs::create_directories(dataDir() / "cache");
    const auto longOne = storeWhileMeasuring(listed + kLong);

    std::cout << "longest GUI stall while the catalogue is stored: " << reference.count() << " ms for " << listed
              << " emulators, " << longOne.count() << " ms for " << kLong << " more\n";
    // Two ticks of the meter are the least it tells apart.
    EXPECT_LE(longOne, 4 * std::max(reference, std::chrono::milliseconds(20)));
    // Neither run may stall longer than the allowance for 250 ms.
    EXPECT_LE(std::max(reference, longOne), testsupport::stallAllowance(std::chrono::milliseconds(250)));
}

TEST_F(CatalogueSync, FailedRequestLeavesTheTable)
{
    // Nothing listens on port 1, so the request fails at once.
    serviceBaseUrl = "http://127.0.0.1:1";
    auto err = std::make_shared<std::string>();
    EXPECT_NE(EmulatorUtil::updateEmulators(err), 1);
    EXPECT_FALSE(err->empty());
    std::vector<db::Emulator> all;
    // The table was never filled, and the test expects getAll to report false for it.
    EXPECT_FALSE(DbUtil::getAll(all));
}

using CatalogueRows = EmulatorTest;

// Emulator 138 maps to the PC folder and its play path replaces the file names; unknown emulator
// 999 gives an empty platform folder ("//") and leaves the file names as they were; a non-numeric
// game id is refused.
TEST_F(CatalogueRows, GameRows)
{
    apifox::Game pc;
    pc.gameid = "1234567";
    pc.emulatorid = "138";
    pc.gamename = "游戏";
    pc.playurl = "bin/game.exe";
    pc.filename = "game.zip";
    pc.lang = 2;
    apifox::Game unknownPlatform = pc;
    unknownPlatform.emulatorid = "999";
    apifox::Game badId = pc;
    badId.gameid = "abc";

    db::Game row;
    row.filenames = {"kept"};
    ASSERT_TRUE(toDbGame(pc, row));
    EXPECT_EQ(row.id, 1234567u);
    EXPECT_EQ(row.save_menu, (romDir() / "PC" / "1234567").string());
    EXPECT_EQ(row.filenames, std::vector<std::string>{"bin/game.exe"});
    EXPECT_EQ(row.archiveName, "game.zip");
    EXPECT_EQ(row.lang, 2);
    EXPECT_EQ(row.type, 1);

    db::Game other;
    other.filenames = {"kept"};
    ASSERT_TRUE(toDbGame(unknownPlatform, other));
    EXPECT_EQ(other.save_menu, romDir().string() + "//1234567");
    EXPECT_EQ(other.filenames, std::vector<std::string>{"kept"});

    db::Game untouched;
    EXPECT_FALSE(toDbGame(badId, untouched));
    // A refused record leaves the row exactly as it came in.
    EXPECT_EQ(untouched, db::Game{});
}

TEST_F(CatalogueRows, EmulatorWithoutANumericSystemIsNotConverted)
{
    apifox::EmulatorBase e;
    e.emulatorid = 7;
    e.system = "x64";
    db::Emulator row;
    // A system such as "x64" is not a number, so the record is refused and the row stays default.
    EXPECT_FALSE(toDbEmulator(e, row));
    EXPECT_EQ(row, db::Emulator{});
}

} // namespace
