/*
 * Waits for a modal window without blocking. A timer on the application polls the active modal
 * widget and hands the first one of the wanted class to the action, once. If the test that asked
 * has ended, polling stops silently. If the limit passes, it fails the test and closes any other
 * modal that is up, so a blocking exec returns.
 */
#include "modal.h"

#include "support/unexpected_question.h"
#include "ui/basedialog/TitleBarCtrlWidget.h"

#include <QApplication>
#include <QByteArray>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>

void onModalOfClass(const char* className, std::function<void(QWidget*)> action, std::chrono::milliseconds limit)
{
    // A null class name leaves this empty, and then any modal matches.
    const QByteArray wanted = className ? QByteArray(className) : QByteArray();
    const ::testing::TestInfo* const owner = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Until it has acted, the window it waits for is no unexpected question.
    const auto claim = testsupport::expectQuestion(className);
    // Owned by the application, not the caller, so it keeps polling after onModalOfClass returns;
    // finish stops and deletes it.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        // The first tick comes on the next loop turn (start(0)), and later ones every 20 ms.
        poll->setInterval(20);
        const auto finish = [poll] {
            poll->stop();
            poll->deleteLater();
        };
        if (::testing::UnitTest::GetInstance()->current_test_info() != owner)
            return finish();
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && (wanted.isEmpty() || modal->inherits(wanted.constData()))) {
            const auto held = claim;  // the timer and its copy may go while the action runs
            finish();
            return action(modal);
        }
        if (std::chrono::steady_clock::now() < deadline)
            return;
        finish();
        ADD_FAILURE() << "no modal window" << (wanted.isEmpty() ? std::string() : " of class " + wanted.toStdString())
                      << " came up within " << limit.count() << " ms"
                      << (modal ? std::string(", closing the ") + modal->metaObject()->className() + " that is up"
                                : std::string());
        if (modal)
            modal->close();
    });
    poll->start(0);
}

QAbstractButton* titleBarCloseButton(QWidget* dialog)
{
    auto* strip = dialog->findChild<TitleBarCtrlWidget*>();
    // Null when the dialog has no title-bar strip.
    return strip ? strip->closeButton() : nullptr;
}
