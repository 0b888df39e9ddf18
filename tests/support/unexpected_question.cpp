#include "support/unexpected_question.h"

#include "support/wait.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

namespace {

struct Claims {
    std::mutex mutex;
    // The class names of the live claims; empty for any modal window.
    std::vector<std::weak_ptr<const std::string>> live;
};

Claims& claims()
{
    static Claims all;
    return all;
}

bool isClaimed(const QWidget* modal)
{
    std::lock_guard lock(claims().mutex);
    std::erase_if(claims().live, [](const auto& claim) { return claim.expired(); });
    for (const auto& weak : claims().live) {
        const auto className = weak.lock();
        if (className && (className->empty() || modal->inherits(className->c_str())))
            return true;
    }
    return false;
}

// What the window asks: a message box's text, else the texts of its visible labels.
std::string textOf(const QWidget* modal)
{
    for (const QMessageBox* box : modal->findChildren<QMessageBox*>()) {
        if (box->window() == modal)
            return box->text().toStdString();
    }
    QStringList texts;
    for (const QLabel* label : modal->findChildren<QLabel*>()) {
        if (label->window() == modal && label->isVisibleTo(modal) && !label->text().isEmpty())
            texts << label->text();
    }
    return texts.join(QStringLiteral(" | ")).left(400).toStdString();
}

// Looks at the active modal window every few milliseconds while the case handles
// events; one that waits past the limit fails the case and is closed.
class QuestionWatch : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        seen_ = nullptr;
        timer_ = new QTimer(qApp);
        QObject::connect(timer_, &QTimer::timeout, timer_, [this] { look(); });
        timer_->start(20);
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        delete timer_;
        timer_ = nullptr;
    }

private:
    void look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        // Without an event loop running in it, nothing waits for the window: the case
        // itself showed it and goes on.
        if (!modal || QThread::currentThread()->loopLevel() == 0 || isClaimed(modal)) {
            seen_ = nullptr;
            return;
        }
        // Each stretch counts for less while the machine is busier, as in waitFor.
        const auto now = std::chrono::steady_clock::now();
        if (modal != seen_) {
            seen_ = modal;
            up_ = {};
        } else {
            up_ += (now - last_) / overcommitment();
        }
        last_ = now;
        if (up_ < kUnexpectedQuestionLimit)
            return;
        seen_ = nullptr;
        ADD_FAILURE() << "an unexpected question waited for an answer: " << modal->metaObject()->className() << " "
                      << modal->objectName().toStdString() << " \"" << modal->windowTitle().toStdString()
                      << "\": " << textOf(modal) << " (closed)";
        modal->close();
    }

    QTimer* timer_ = nullptr;
    QPointer<QWidget> seen_;
    std::chrono::duration<double, std::milli> up_{0};
    std::chrono::steady_clock::time_point last_;
};

} // namespace

std::shared_ptr<const void> expectQuestion(const char* className)
{
    auto claim = std::make_shared<const std::string>(className ? className : "");
    std::lock_guard lock(claims().mutex);
    claims().live.push_back(claim);
    return claim;
}

void failOnUnexpectedQuestions()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new QuestionWatch);
}

} // namespace testsupport
