#include "page_fixture.h"

#include "db/DbUtil.h"
#include "utils/Config.h"
#include "utils/OvUtil.h"

#include <helmkit/strings.h>

namespace pagetest {

void PageTest::SetUp()
{
    AppTest::SetUp();
    startDemoService();
    OvUtil::config->Uid = L"1";
    OvUtil::config->Ticket = L"t";
    window = &standInMainWindow();
    window->resize(1200, 800);
}

void PageTest::storeGame(uint64_t id, bool installed)
{
    db::Game game;
    game.id = id;
    game.name = "游戏" + std::to_string(id);
    game.type = 1;
    game.emu_type = 125;
    game.save_menu = helmkit::wideToUtf8(OvUtil::config->RomPath) + "/FC/" + std::to_string(id);
    game.installed = installed;
    DbUtil::storage()->replace(game);
}

} // namespace pagetest
