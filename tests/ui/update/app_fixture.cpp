#include "app_fixture.h"

#include "db/DbUtil.h"
#include "utils/Handler.h"
#include "utils/OvUtil.h"
#include "utils/web/BaseUrls.h"

#include <helmkit/strings.h>
#include <spdlog/spdlog.h>
#include <widgetkit/QtToast.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace uitest {

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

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
    spdlog::default_logger()->flush();
    std::string text;
    for (const auto& entry : fs::directory_iterator(dataDir() / "logs"))
        text += readAll(entry.path());
    return text;
}

std::string AppTest::configText() const
{
    return readAll(dataDir() / "orvane.cfg");
}

DemoService::DemoService(const fs::path& dataDir) : dataDir(dataDir)
{
    process_.start(QCoreApplication::applicationDirPath() + "/orvane-demo-service",
                   {"--port", "0", "--https-port", "0", "--data", QString::fromStdString(dataDir.string())});
    if (!process_.waitForStarted(5000))
        throw std::runtime_error("the demo service does not start");
    for (std::string* address : {&base, &httpsBase}) {
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(10000))
                throw std::runtime_error("the demo service printed no address");
        }
        *address = process_.readLine().trimmed().toStdString();
    }
    trust_ = std::make_unique<testsupport::ScopedEnv>("SSL_CERT_FILE", (dataDir / "tls/ca.pem").string());
    clientApiBaseUrl = serviceBaseUrl = updateBaseUrl = imageBaseUrl = base;
}

DemoService::~DemoService()
{
    process_.terminate();
    process_.waitForFinished(5000);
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
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void onModal(std::function<void(QWidget*)> action)
{
    QTimer::singleShot(0, qApp, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr) << "no modal dialog is up";
        action(modal);
    });
}

} // namespace uitest
