/*
 * Builds the program's core in a private home for the update tests and releases it afterwards.
 * SetUp runs the start-up steps in order: paths and log, environment, dispatcher, then the
 * database file in the data directory. Alongside are the demo service with every client base
 * address set to its plain listener, a toast counter and an event-pumping wait.
 */
#include "app_fixture.h"

#include "db/DbUtil.h"
#include "utils/Handler.h"
#include "utils/OvUtil.h"
#include "utils/web/BaseUrls.h"

#include <helmkit/strings.h>
#include <spdlog/spdlog.h>
#include <widgetkit/QtToast.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <stdexcept>

namespace uitest {

namespace fs = std::filesystem;

void AppTest::SetUp()
{
    IsolatedHome::SetUp();
    OvUtil::initPathAndLog();
    OvUtil::initEnv();
    Handler::init();
    DbUtil::init(OvUtil::dataDir + L"/orvane.db");
}

void AppTest::TearDown()
{
    OvUtil::release();
    IsolatedHome::TearDown();
}

std::string AppTest::logText() const
{
    // Flushes first, so buffered lines are in the log files before they are read.
    spdlog::default_logger()->flush();
    return testsupport::readFilesInOrder(dataDir() / "logs");
}

std::string AppTest::configText() const
{
    return testsupport::readFile(dataDir() / "orvane.cfg");
}

DemoService::DemoService(const fs::path& dataDir)
    : testsupport::DemoService(dataDir)
    , dataDir(dataDir)
    , trust_("SSL_CERT_FILE", authority.string())
{
    clientApiBaseUrl = serviceBaseUrl = updateBaseUrl = imageBaseUrl = base;
}

int toastCount(const QWidget& widget)
{
    QCoreApplication::processEvents();
    return static_cast<int>(widget.findChildren<QtToast*>().size());
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // Handles events for up to 20 ms per pass; the time limit is checked only between passes,
        // so a wait can run over it by about one pass.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace uitest
