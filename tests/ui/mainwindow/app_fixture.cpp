#include "app_fixture.h"

#include "db/DbUtil.h"
#include "utils/DownloadTypes.h"
#include "utils/Handler.h"
#include "utils/OvUtil.h"
#include "utils/web/BaseUrls.h"
#include "utils/web/apifox/Game.h"

#include <helmkit/strings.h>

#include <QApplication>
#include <QStackedWidget>
#include <QTimer>
#include <QTest>

namespace fs = std::filesystem;

namespace mainwindowtest {

void AppTest::SetUp()
{
    IsolatedHome::SetUp();
    demo = std::make_unique<testsupport::DemoService>(demoData());
    base = demo->base;
    clientApiBaseUrl = serviceBaseUrl = updateBaseUrl = imageBaseUrl = base;

    OvUtil::initPathAndLog();
    OvUtil::initEnv();
    ASSERT_TRUE(OvUtil::applyTheme());
    qRegisterMetaType<DownloadInfo>();
    qRegisterMetaType<apifox::Game>();
    DbUtil::init(helmkit::utf8ToWide((dataDir() / "orvane.db").string()));
    Handler::init();
    OvUtil::initPixmill();
}

void AppTest::TearDown()
{
    OvUtil::release();
    OvUtil::mainWindow = nullptr;
    OvUtil::signalMgr = nullptr;
    demo.reset();
    IsolatedHome::TearDown();
}

std::string AppTest::logText() const
{
    return testsupport::readFilesInOrder(dataDir() / "logs");
}

int AppTest::logLines(const std::string& text) const
{
    const std::string log = logText();
    int count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
    return count;
}

bool AppTest::waitForHomePage(const QWidget& window) const
{
    return waitFor([&] {
        const auto* stack = window.findChild<QStackedWidget*>("stack");
        return logLines("gamepad watcher started") > 0 && stack->isVisible() && stack->currentIndex() == 0;
    });
}

void onModalOfClass(const char* className, std::function<void(QWidget*)> action)
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name = QString::fromLatin1(className), action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || QString::fromLatin1(modal->metaObject()->className()) != name)
            return;
        poll->deleteLater();
        poll->stop();
        action(modal);
    });
    poll->start(20);
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    return QTest::qWaitFor(condition, static_cast<int>(limit.count()));
}

} // namespace mainwindowtest
