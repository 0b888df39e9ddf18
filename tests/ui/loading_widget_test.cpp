/*
 * Tests LoadingWidget, which covers a target widget while a loader function runs off the GUI
 * thread. When the loader finishes, the widget either gives the target's layout slot back or shows
 * a failure page. The loader returns a code and a message: 200 counts as loaded, other codes and
 * thrown exceptions show the failure page. Other tests delete the placeholder, or ask the
 * application to quit, while the loader is still blocked. LoadingWidget2 is checked as an overlay
 * that covers its parent for as long as its owning pointer lives.
 */
#include "ui/loading/LoadingWidget.h"
#include "ui/loading/LoadingWidget2.h"

#include "support/wait.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <stdexcept>

namespace {

// A page with a header and the target below it, and the placeholder for the target.
class LoadingFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        page.resize(400, 300);
        auto* layout = new QVBoxLayout(&page);
        layout->addWidget(new QLabel(QStringLiteral("header"), &page));
        target = new QWidget(&page);
        layout->addWidget(target);
        placeholder = new LoadingWidget(target, &page);
        page.show();
    }

    // Index 1 is the target's slot; it holds the placeholder while loading and the target again
    // afterwards.
    QWidget* page_item(int index) const { return page.layout()->itemAt(index)->widget(); }
    QWidget* currentPage() const { return placeholder->findChild<QStackedWidget*>(QStringLiteral("stack"))->currentWidget(); }
    QString failureText() const { return placeholder->findChild<QLabel*>(QStringLiteral("lblTimerout"))->text(); }
    bool showsFailure() const { return currentPage()->objectName() == QLatin1String("wigTimeout"); }
    // The current page alone does not tell whether the placeholder is on screen, so visibility is
    // checked as well.
    bool showsLoading() const { return currentPage()->objectName() == QLatin1String("wigLoading") && placeholder->isVisible(); }

    QWidget page;
    QWidget* target = nullptr;
    LoadingWidget* placeholder = nullptr;
};

TEST_F(LoadingFixture, LoadedGivesThePlaceBackAndALaterLoadCoversItAgain)
{
    // A loader that answers 200 at once: the target comes back and the placeholder is hidden.
    placeholder->showLoading([] { return std::pair{200, QString()}; });
    ASSERT_TRUE(testsupport::waitFor([&] { return target->isVisible() && !placeholder->isVisible(); }));
    EXPECT_EQ(page_item(1), target);

    // While the loader runs the GUI thread waits inside the placeholder, so the
    // checks run from a timer there.
    std::promise<void> gate;
    // The loader blocks on its own copy of a shared future, so it stays inside the loader until
    // the timer opens the gate.
    std::shared_future<void> open = gate.get_future().share();
    bool coveredWhileLoading = false;
    bool opened = false;
    placeholder->showLoading([open] { open.wait(); return std::pair{200, QString()}; });
    // The 20 ms delay gives the placeholder time to cover the target before the checks run.
    QTimer::singleShot(20, &page, [&] {
        coveredWhileLoading = showsLoading() && page_item(1) == placeholder && !target->isVisible();
        gate.set_value();
        // Set after the gate opens, so the outer wait can only finish once the loader has been
        // released.
        opened = true;
    });
    ASSERT_TRUE(testsupport::waitFor([&] { return opened && target->isVisible(); }));
    EXPECT_TRUE(coveredWhileLoading);
    EXPECT_EQ(page_item(1), target);
}

// code and message are what the loader returns; shown is the text expected in the failure label.
struct FailureCase {
    const char* name;
    int code;
    QString message;
    QString shown;
};

class LoadingFailureTable : public LoadingFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LoadingFailureTable, ShowsTheFailurePageWithItsText)
{
    const FailureCase& c = GetParam();
    placeholder->showLoading([c] { return std::pair{c.code, c.message}; });
    ASSERT_TRUE(testsupport::waitFor([&] { return showsFailure(); }));
    EXPECT_EQ(failureText(), c.shown);
    EXPECT_FALSE(target->isVisible());
}

// The rows cover a code whose text ignores the message, an empty message that falls back to a
// generic text, and a message shown as it is.
INSTANTIATE_TEST_SUITE_P(
    LoadingCodes, LoadingFailureTable,
    ::testing::Values(FailureCase{"OfflineIgnoresTheMessage", 272, QStringLiteral("网络错误"), QStringLiteral("离线")},
                      FailureCase{"EmptyMessage", 5, QString(), QStringLiteral("加载失败")},
                      FailureCase{"MessageShown", 5, QStringLiteral("网络错误"), QStringLiteral("网络错误")}),
    [](const auto& info) { return std::string(info.param.name); });

// A failure message as long as a service text comes (thousands of characters): the
// label needs no more than the page's width and keeps within it.
TEST_F(LoadingFixture, ALongMessageKeepsToThePage)
{
    // 400 repeats of an 11-character phrase give 4400 characters, with a space between the
    // repeats.
    const QString message = QStringLiteral("服务暂停，请稍后再试 ").repeated(400);
    placeholder->showLoading([message] { return std::pair{5, message}; });
    ASSERT_TRUE(testsupport::waitFor([&] { return showsFailure(); }));
    const auto* label = placeholder->findChild<QLabel*>(QStringLiteral("lblTimerout"));
    // The minimum width hint is compared with the page, so the label cannot force the page wider.
    EXPECT_LE(label->minimumSizeHint().width(), page.width());
    EXPECT_LE(label->width(), placeholder->width());
}

TEST_F(LoadingFixture, ALoaderThatThrowsShowsTheFailurePage)
{
    // A throwing loader ends on the same generic text as a failure code with an empty message.
    placeholder->showLoading([]() -> std::pair<int, QString> { throw std::runtime_error("database disk image is malformed"); });
    ASSERT_TRUE(testsupport::waitFor([&] { return showsFailure(); }));
    EXPECT_EQ(failureText(), QStringLiteral("加载失败"));
}

TEST_F(LoadingFixture, RetryShowsTheLoadingPageAtOnceAndRunsTheSameLoaderAgain)
{
    // The counter is shared and atomic because the loader's copies increment it on another thread
    // while the test reads it here.
    auto runs = std::make_shared<std::atomic<int>>(0);
    // The first run fails with code 5 and the second succeeds, so the target only returns if the
    // retry reruns this same loader.
    placeholder->showLoading([runs] { return ++*runs == 1 ? std::pair{5, QString()} : std::pair{200, QString()}; });
    ASSERT_TRUE(testsupport::waitFor([&] { return showsFailure(); }));

    placeholder->findChild<QPushButton*>(QStringLiteral("btnTry2"))->click();
    ASSERT_TRUE(testsupport::waitFor([&] { return target->isVisible(); }));
    // Exactly two runs: the retry ran the loader once more, not twice.
    EXPECT_EQ(runs->load(), 2);
    EXPECT_EQ(page_item(1), target);
}

TEST_F(LoadingFixture, WithoutTargetNothingRuns)
{
    auto runs = std::make_shared<std::atomic<int>>(0);
    // A placeholder with no target is expected never to call its loader.
    LoadingWidget orphan(nullptr, &page);
    orphan.showLoading([runs] { ++*runs; return std::pair{200, QString()}; });
    // Any loader started by showLoading would have raised the counter within these 50 ms.
    QTest::qWait(50);
    EXPECT_EQ(runs->load(), 0);
}

// A loader that waits for the test, and tells when every copy of it is gone.
class GivenUpLoad : public LoadingFixture {
protected:
    void startLoader()
    {
        std::shared_future<void> open = gate.get_future().share();
        std::shared_ptr<int> token = alive;
        // Each copy of the loader holds a copy of the token, so alive's use count only drops back
        // to 1 once every copy is destroyed.
        placeholder->showLoading([open, token] { open.wait(); return std::pair{200, QString()}; });
    }

    bool workerDropsItsLoader()
    {
        return testsupport::waitFor([&] { return alive.use_count() == 1; });
    }

    std::promise<void> gate;
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

TEST_F(GivenUpLoad, QuittingWhileTheWorkerRunsLeavesNothingForItToWriteInto)
{
    startLoader();
    // Asking the application to exit while the placeholder waits ends that wait without a result,
    // so the loading page stays current.
    QTimer::singleShot(20, qApp, [] { QCoreApplication::exit(0); });
    QTest::qWait(100);  // the wait in the placeholder ends without a result
    EXPECT_TRUE(showsLoading());
    // The placeholder is deleted before the gate opens, so the worker finishes after its
    // placeholder is gone.
    delete placeholder;
    gate.set_value();
    EXPECT_TRUE(workerDropsItsLoader());

    // The application did not really quit: leave the quitting state for later tests.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    // exec returns on the queued quit, so the test does not block here.
    QCoreApplication::exec();
}

TEST_F(GivenUpLoad, PlaceholderDestroyedWhileWaitingDropsTheResult)
{
    startLoader();
    // Deletion and release happen in one callback while the GUI thread is inside the placeholder's
    // wait.
    QTimer::singleShot(20, &page, [this] {
        delete placeholder;
        gate.set_value();
    });
    EXPECT_TRUE(workerDropsItsLoader());
    // The dropped result never hands the slot back, so the target stays hidden.
    EXPECT_FALSE(target->isVisible());
}

// It follows the parent's size: a list on a page not shown yet gets its size when
// the page shows.
TEST(BusyOverlay, CoversTheParentUntilItsPointerIsDestroyed)
{
    QWidget parent;
    parent.resize(300, 200);
    parent.show();
    // The returned pointer owns the overlay; resetting it removes the overlay from the parent, as
    // the last check shows.
    auto overlay = LoadingWidget2::show(&parent);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), QRect(0, 0, 300, 200));
    EXPECT_EQ(overlay->text(), QStringLiteral("加载中"));

    parent.resize(500, 400);
    // processEvents lets the overlay react to the parent's resize before its size is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(overlay->size(), QSize(500, 400));

    overlay->setText(QStringLiteral("处理中 (%1/%2)").arg(1).arg(3));
    EXPECT_EQ(overlay->text(), QStringLiteral("处理中 (1/3)"));

    overlay.reset();
    EXPECT_TRUE(parent.findChildren<LoadingWidget2*>().isEmpty());
}

TEST(BusyOverlay, StartsWithTheCallersText)
{
    QWidget parent;
    // The text given to show replaces the default loading text.
    EXPECT_EQ(LoadingWidget2::show(&parent, QStringLiteral("正在扫描"))->text(), QStringLiteral("正在扫描"));
}

} // namespace
