#include "app_fixture.h"

#include <QApplication>
#include <QStackedWidget>
#include <QTimer>

namespace mainwindowtest {

void AppTest::SetUp()
{
    testsupport::AppTest::SetUp();
    startDemoService();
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

} // namespace mainwindowtest
