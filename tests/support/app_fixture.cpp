#include "support/app_fixture.h"

#include "support/main_loop.h"

#include "db/DbUtil.h"
#include "ui/common/SignalMgr.h"
#include "utils/DownloadTypes.h"
#include "utils/Handler.h"
#include "utils/OvUtil.h"
#include "utils/moduleutil.h"
#include "utils/web/BaseUrls.h"
#include "utils/web/OvHttp.h"
#include "utils/web/apifox/Game.h"

#include <spdlog/spdlog.h>

#include <QCoreApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace testsupport {

namespace {

// A loopback port nothing listens on: requests fail at once instead of reaching a
// service some other program runs.
constexpr const char* kNowhere = "http://127.0.0.1:9";

std::array<std::string*, 4> hosts()
{
    return {&clientApiBaseUrl, &serviceBaseUrl, &updateBaseUrl, &imageBaseUrl};
}

void pointHostsAt(const std::string& address)
{
    for (std::string* host : hosts())
        *host = address;
}

} // namespace

void AppTest::SetUp()
{
    IsolatedHome::SetUp();
    for (size_t i = 0; i < hosts().size(); ++i)
        hostsBefore_[i] = *hosts()[i];
    pointHostsAt(kNowhere);

    OvUtil::initPathAndLog();
    OvUtil::initEnv();
    ASSERT_TRUE(OvUtil::applyTheme());
    // No catalogue is loaded: the cases read the Chinese source texts, and the
    // program's translators are statics that nothing would take out again.
    qRegisterMetaType<DownloadInfo>();
    qRegisterMetaType<apifox::Game>();
    DbUtil::init(OvUtil::dataDir + L"/orvane.db");
    OvUtil::followServiceAddresses();
    ASSERT_TRUE(Handler::init());
    OvUtil::initPixmill();
}

void AppTest::TearDown()
{
    OvUtil::mainWindow = nullptr;
    OvUtil::signalMgr = nullptr;
    standIn_.reset();

    runMainLoopUntilNothingAsksToEnd();
    // The service a case started goes first, so that requests still under way fail at
    // once instead of holding up the release until their answers are complete.
    demo.reset();
    trust_.reset();
    OvUtil::release();
    QThreadPool::globalInstance()->waitForDone();
    OVHttp::setup({});
    // The module registry, which the program fills once a run and its end leaves.
    {
        std::lock_guard lock(ModuleUtil::mutex);
        ModuleUtil::modules.clear();
    }
    // Calls queued by the workers that have just ended go with the dispatcher.
    delete Handler::instance;
    Handler::instance = nullptr;

    for (size_t i = 0; i < hosts().size(); ++i)
        *hosts()[i] = hostsBefore_[i];
    IsolatedHome::TearDown();
}

void AppTest::startDemoService(const QStringList& arguments)
{
    demo = std::make_unique<DemoService>(demoData(), arguments);
    base = demo->base;
    trust_.emplace("SSL_CERT_FILE", demo->authority.string());
    pointHostsAt(base);
}

FlowRecorder& AppTest::standInMainWindow()
{
    standIn_ = std::make_unique<FlowRecorder>();
    OvUtil::mainWindow = standIn_.get();
    OvUtil::signalMgr = new SignalMgr(standIn_.get());
    return *standIn_;
}

std::string AppTest::logText() const
{
    spdlog::default_logger()->flush();
    return readFilesInOrder(dataDir() / "logs");
}

int AppTest::logLines(const std::string& text) const
{
    const std::string log = logText();
    int count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
    return count;
}

std::string AppTest::configText() const
{
    return readFile(dataDir() / "orvane.cfg");
}

} // namespace testsupport
