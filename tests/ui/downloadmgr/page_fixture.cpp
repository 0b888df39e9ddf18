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

#include <httplib.h>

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
    demo_.start(QCoreApplication::applicationDirPath() + "/orvane-demo-service",
                {"--port", "0", "--data", QString::fromStdString((home() / "demo").string())});
    ASSERT_TRUE(demo_.waitForStarted(5000));
    while (!demo_.canReadLine())
        ASSERT_TRUE(demo_.waitForReadyRead(10000)) << "the demo service printed no address";
    base = demo_.readLine().trimmed().toStdString();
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
    demo_.terminate();
    demo_.waitForFinished(5000);
    IsolatedHome::TearDown();
}

void PageTest::misbehave(const nlohmann::json& mode) const
{
    httplib::Client control(base);
    const auto res = control.Post("/__demo/mode", mode.dump(), "application/json");
    ASSERT_TRUE(res && res->status == 200);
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
