// System modules and an emulator downloaded from the demo service as Windows
// programs: the installers run under a real Wine and the module is found in the
// prefix's registry (or system folder) afterwards.

#include "wine_prefix.h"

#include "utils/downloads/download_fixture.h"

#include "support/stall_meter.h"

#include "db/DbUtil.h"
#include "utils/moduleutil.h"
#include "utils/web/apifox/Module.h"

#include <helmkit/process.h>
#include <helmkit/strings.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

namespace {

namespace fs = std::filesystem;
using downloadtest::DemoDownloadTest;

// A module's run starts Wine for its installer and, while Wine's server runs, for
// each registry check around it: seconds each on a busy machine.
constexpr std::chrono::seconds kModuleRunLimit{120};

// The demo service serving its Windows stand-ins, and a fresh Wine prefix.
class WineDownload : public DemoDownloadTest {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_WINE();
        demoArguments = {"--windows"};
        DemoDownloadTest::SetUp();
        prefix = std::make_unique<winetest::WinePrefix>();
    }

    void TearDown() override
    {
        if (demo)
            DemoDownloadTest::TearDown();
        prefix.reset();
    }

    // The module with that id in the service's module list.
    apifox::Module serviceModule(int64_t id) const
    {
        apifox::ModuleList list = nlohmann::json::parse(demo->fetch("/index/index/modules/"));
        for (const auto& module : list.data.value_or(std::vector<apifox::Module>())) {
            if (module.id == id)
                return module;
        }
        ADD_FAILURE() << "no module " << id;
        return {};
    }

    std::unique_ptr<winetest::WinePrefix> prefix;
};

struct ModuleCase {
    const char* name;
    int64_t id;
};

class WineModule : public WineDownload, public ::testing::WithParamInterface<ModuleCase> {};

TEST_P(WineModule, InstallsAndIsFoundRightAfterTheInstallerEnds)
{
    apifox::Module module = serviceModule(GetParam().id);
    ASSERT_TRUE(helmkit::isWindowsProgram(helmkit::utf8ToWide(module.exe_name.value_or(""))));
    ASSERT_FALSE(ModuleUtil::isInstalled(module));
    hooks.findModule = [&module](int64_t id) { return id == module.id ? std::optional(module) : std::nullopt; };
    hooks.installModule = &ModuleUtil::installModule;

    const DownloadInfo end = runTask(mgr().createModuleTask(module), kModuleRunLimit);

    EXPECT_EQ(end.status, FINISHED) << helmkit::wideToUtf8(end.reason);
    EXPECT_TRUE(ModuleUtil::isInstalled(module));
    const std::string log = testsupport::readFile(dir / "tmp/standin-installs.log");
    EXPECT_NE(log.find("module=" + std::to_string(module.id) + " args=" +
                       helmkit::join(module.params.value_or(std::vector<std::string>()), " ")),
              std::string::npos)
        << log;
}

// 1 leaves its files in the 32-bit system folder, 2 its uninstall entry in the
// 32-bit registry view, 3 in the 64-bit view.
INSTANTIATE_TEST_SUITE_P(Modules, WineModule,
                         ::testing::Values(ModuleCase{"DirectXFiles", 1}, ModuleCase{"Registry32BitView", 2},
                                           ModuleCase{"Registry64BitView", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WineDownload, EmulatorUnpacksAsAWindowsProgramThatRunsUnderWine)
{
    const nlohmann::json catalogue = nlohmann::json::parse(demo->fetch("/index/index/emulators/"));
    const nlohmann::json& entry = catalogue["data"]["FC"].at(0);
    db::Emulator emulator;
    emulator.id = entry["emulatorid"];
    emulator.emu_type = entry["emulatortype"];
    emulator.name = entry["name"];
    emulator.download_url = entry["downloadurl"];
    emulator.executes = entry["execute"].get<std::vector<std::string>>();
    DbUtil::storage()->replace(emulator);

    const DownloadInfo end = runTask(mgr().createEmuTask(emulator));

    ASSERT_EQ(end.status, FINISHED) << helmkit::wideToUtf8(end.reason);
    db::Emulator stored;
    ASSERT_TRUE(DbUtil::getById<db::Emulator>(static_cast<int>(emulator.id), stored));
    EXPECT_TRUE(stored.installed);
    const fs::path folder = dir / "Emulator" / std::to_string(emulator.emu_type) / emulator.name;
    const std::wstring program = helmkit::utf8ToWide((folder / emulator.executes.front()).string());
    ASSERT_TRUE(helmkit::isWindowsProgram(program));
    helmkit::Process run;
    ASSERT_TRUE(run.start(program, {}, helmkit::utf8ToWide(folder.string())));
    ASSERT_TRUE(run.waitFor(60000));
    EXPECT_EQ(run.exitCode(), 0);
    const nlohmann::json runs = nlohmann::json::parse(testsupport::readFile(folder / "standin-run.json"));
    EXPECT_EQ(runs.at(0)["cwd"], helmkit::wideToUtf8(helmkit::pathForProgram(program, helmkit::utf8ToWide(folder.string()))));
}

// A get whose installed emulator lacks a system module, while a Windows program
// keeps the prefix's Wine server running: the module check asks that server, a
// Wine start of seconds on a busy machine, so the worker makes it, not the GUI
// thread inside insertTask. Prints the window's longest stall meanwhile.
TEST_F(WineDownload, AGetChecksTheEmulatorsModulesOffTheGuiThread)
{
    ASSERT_TRUE(prefix->keepServerRunning());
    prefix->logWineStarts();
    apifox::Module module;
    module.id = 9;
    module.name = "Runtime";
    module.reg_name = "Orvane Missing Runtime";
    module.url = demo->url("/modules/module-9.zip");
    {
        std::lock_guard lock(ModuleUtil::mutex);
        ModuleUtil::modules = {module};
    }
    struct Withdraw {
        ~Withdraw()
        {
            std::lock_guard lock(ModuleUtil::mutex);
            ModuleUtil::modules.clear();
        }
    } withdraw;
    db::Emulator emulator;
    emulator.id = 7;
    emulator.emu_type = 125;
    emulator.name = "fceux";
    emulator.installed = true;
    emulator.dependencies = {"9"};
    DbUtil::storage()->replace(emulator);
    db::Game game;
    game.id = 1000002;
    game.emu_type = emulator.emu_type;
    DbUtil::storage()->replace(game);
    hooks.emulatorInstalled = [&emulator](int, db::Emulator& row) {
        row = emulator;
        return true;
    };
    hooks.missingModules = &ModuleUtil::getMissingModules;
    auto task = gameTask({demo->url("/files/1000002.zip")}, "1000002.zip");
    task->status = PAUSE;

    const testsupport::StallMeter stalls;
    ASSERT_TRUE(mgr().insertTask(task));
    EXPECT_TRUE(prefix->regeditRuns().empty()) << "the module check ran inside insertTask";
    const int moduleItem = DownloadMgr::makeItemId(MODULE, 9);
    EXPECT_TRUE(testsupport::waitFor([&] { return mgr().findItem(moduleItem) != nullptr; }, kModuleRunLimit));
    std::cout << "longest GUI stall while a get adds components: " << stalls.longest().count() << " ms\n";
    EXPECT_EQ(prefix->regeditRuns().size(), 2u) << "one regedit for each registry view";
}

} // namespace
