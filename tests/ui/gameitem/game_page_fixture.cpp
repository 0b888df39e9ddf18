#include "game_page_fixture.h"

#include "db/DbUtil.h"
#include "ui/common/SignalMgr.h"
#include "utils/Config.h"
#include "utils/DownloadMgr.h"
#include "utils/EmuType.h"
#include "utils/Handler.h"
#include "utils/OvUtil.h"
#include "utils/web/BaseUrls.h"
#include "utils/web/OvHttp.h"

#include <helmkit/strings.h>
#include <pixmill/ImageLoader.h>

#include <QCoreApplication>
#include <QResource>

#include <fstream>

namespace gamepage {

std::string utf8(const std::filesystem::path& path)
{
    return path.generic_string();
}

void GamePageTest::SetUp()
{
    IsolatedHome::SetUp();
    // The icons and the style come from the light theme's file beside the tests.
    static const bool themeLoaded =
        QResource::registerResource(QCoreApplication::applicationDirPath() + "/theme/ov_night.rcc");
    ASSERT_TRUE(themeLoaded);
    Handler::init();
    std::filesystem::create_directories(dir / "tmp");
    tmpEnv = std::make_unique<testsupport::ScopedEnv>("TMPDIR", utf8(dir / "tmp"));
    std::filesystem::create_directories(romPath() / "LocalGame");
    std::filesystem::create_directories(dir / "cache");

    config = std::make_unique<Config>(helmkit::utf8ToWide(utf8(dir / "orvane.cfg")));
    config->RomPath = helmkit::utf8ToWide(utf8(romPath()));
    config->Lang = 1;
    config->Theme = 1;
    config->Uid = L"u-1";
    config->Ticket = L"t-1";
    OvUtil::config = config.get();
    OVHttp::setup({helmkit::utf8ToWide(utf8(dir / "cache")), config.get(), &pool, [] { return std::wstring(L"1"); },
                   "1.0.0", "abc1234"});
    DbUtil::init(helmkit::utf8ToWide(utf8(dir / "orvane.db")));
    OvUtil::signalMgr = new SignalMgr;
    OvUtil::downloadMgr = new DownloadMgr;
    window = std::make_unique<FlowRecorder>();
    window->resize(1000, 700);
    OvUtil::mainWindow = window.get();
    ImageLoader::init();
    clientApiBaseUrl = serviceBaseUrl = updateBaseUrl = imageBaseUrl = "http://127.0.0.1:9";
    logs = std::make_unique<testsupport::LogCapture>("%L | %v", spdlog::level::debug);
}

void GamePageTest::TearDown()
{
    demo.reset();
    pool.waitForDone();
    OvUtil::mainWindow = nullptr;
    window.reset();
    delete OvUtil::downloadMgr;
    OvUtil::downloadMgr = nullptr;
    delete OvUtil::signalMgr;
    OvUtil::signalMgr = nullptr;
    OVHttp::setup({});
    OvUtil::config = nullptr;
    logs.reset();
    tmpEnv.reset();
    IsolatedHome::TearDown();
}

void GamePageTest::startDemoService()
{
    demo = std::make_unique<testsupport::DemoService>(dir / "demo");
    demoBase = demo->base;
    clientApiBaseUrl = serviceBaseUrl = updateBaseUrl = imageBaseUrl = demoBase;
}

std::string GamePageTest::log() const
{
    return logs->text();
}

db::Game GamePageTest::storeGame(uint64_t id, const std::string& name, int type, int emuType,
                                 int64_t updateTime) const
{
    db::Game game;
    game.id = id;
    game.name = name;
    game.type = type;
    game.emu_type = emuType;
    game.update_time = updateTime;
    game.installed = true;
    game.lang = 1;
    game.filenames = {"game.nes"};
    const std::string platform(emuTypeName(emuType));
    game.save_menu = type == 1 ? utf8(romPath() / platform / std::to_string(id))
                               : utf8(romPath() / "LocalGame" / platform / std::to_string(id));
    DbUtil::storage()->replace(game);
    return game;
}

void GamePageTest::writeRom(const db::Game& game, const std::string& file) const
{
    const std::filesystem::path folder(game.save_menu);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / file) << "rom";
}

bool GamePageTest::rowExists(uint64_t id) const
{
    return DbUtil::storage()->get_pointer<db::Game>(id) != nullptr;
}

} // namespace gamepage
