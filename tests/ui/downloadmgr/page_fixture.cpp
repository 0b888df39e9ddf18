#include "page_fixture.h"

#include "ui/common/SignalMgr.h"

#include "db/DbUtil.h"
#include "utils/Config.h"
#include "utils/Handler.h"
#include "utils/OvUtil.h"
#include "utils/web/BaseUrls.h"

#include <helmkit/strings.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace pagetest {

void FlowDouble::onGameButtonClicked(const db::Game& game, ProgressButton*)
{
    clicked.push_back(game.id);
}

void FlowDouble::onLaunchGame(const db::Game& game, ProgressButton*)
{
    launched.push_back(game.id);
}

void PageTest::SetUp()
{
    IsolatedHome::SetUp();
    demo_ = std::make_unique<testsupport::DemoService>(home() / "demo");
    base = demo_->base;
    clientApiBaseUrl = serviceBaseUrl = updateBaseUrl = imageBaseUrl = base;

    OvUtil::initPathAndLog();
    OvUtil::initEnv();
    DbUtil::init(OvUtil::dataDir + L"/orvane.db");
    Handler::init();
    OvUtil::initPixmill();
    OvUtil::config->Uid = L"1";
    OvUtil::config->Ticket = L"t";
    window = new FlowDouble;
    window->resize(1200, 800);
    OvUtil::mainWindow = window;
    OvUtil::signalMgr = new SignalMgr(window);
}

void PageTest::TearDown()
{
    OvUtil::signalMgr = nullptr;
    OvUtil::mainWindow = nullptr;
    delete window;
    OvUtil::release();
    demo_.reset();
    IsolatedHome::TearDown();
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

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

} // namespace pagetest
