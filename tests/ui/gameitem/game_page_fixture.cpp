#include "game_page_fixture.h"

#include "db/DbUtil.h"
#include "utils/Config.h"
#include "utils/EmuType.h"
#include "utils/OvUtil.h"

#include <helmkit/strings.h>

#include <fstream>

namespace gamepage {

// generic_string writes the path with forward slashes.
std::string utf8(const std::filesystem::path& path)
{
    return path.generic_string();
}

void GamePageTest::SetUp()
{
    AppTest::SetUp();
    std::filesystem::create_directories(dir / "tmp");
    tmpEnv = std::make_unique<testsupport::ScopedEnv>("TMPDIR", utf8(dir / "tmp"));
    std::filesystem::create_directories(romPath() / "LocalGame");

    config = OvUtil::config;
    config->RomPath = helmkit::utf8ToWide(utf8(romPath()));
    config->Lang = 1;
    config->Theme = 1;
    config->Uid = L"u-1";
    config->Ticket = L"t-1";
    window = &standInMainWindow();
    window->resize(1000, 700);
    logs = std::make_unique<testsupport::LogCapture>("%L | %v", spdlog::level::debug);
}

void GamePageTest::TearDown()
{
    // Log capture and TMPDIR are released before the base teardown.
    logs.reset();
    tmpEnv.reset();
    AppTest::TearDown();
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
    // Type 1 games live under romPath/platform/id, and others under romPath/LocalGame/platform/id.
    // For example, id 7 of type 2 goes to romPath/LocalGame/<platform>/7.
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
