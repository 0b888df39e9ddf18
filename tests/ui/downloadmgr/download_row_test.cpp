// One row of the download page: what each report shows, and what its buttons offer.

#include "page_fixture.h"

#include "support/shown_text.h"
#include "ui/download/DownloadWidget.h"
#include "utils/DownloadReason.h"

#include <widgetkit/QtElidedLabel.h>

#include <helmkit/timeutil.h>

#include <QHelpEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

DownloadInfo report(int status, int itemType = GAME)
{
    DownloadInfo info;
    info.id = 5;
    info.title = L"魂斗罗";
    info.status = status;
    info.itemType = itemType;
    info.dbId = 1000005;
    info.totalSize = 10 << 20;
    info.cachedSize = 1 << 20;
    info.reason = DownloadReason::ofHttpStatus(404);
    return info;
}

struct Row {
    DownloadWidget widget;
    QString text(const char* name) const { return widget.findChild<QLabel*>(name)->text(); }
    QPushButton* button(const char* name) const { return widget.findChild<QPushButton*>(name); }
};

struct StatusCase {
    const char* name;
    int status;
    int itemType;
    const char* state;   // lblSpeed
    const char* action;  // btnPause's text; nullptr: the button offers nothing
    bool runnable;       // btnRun shows
    bool pauseShown;     // btnPause shows (offering its action, or none for now)
};

class DownloadRowStatus : public ::testing::TestWithParam<StatusCase> {};

// Every row starts from an unpacking report, which disables the button: a later
// report that offers an action must enable it again.
TEST_P(DownloadRowStatus, ShowsStateAndOffersItsAction)
{
    const StatusCase& c = GetParam();
    Row row;
    row.widget.setInfo(report(UNZIPING));
    ASSERT_FALSE(row.button("btnPause")->isEnabled());

    row.widget.setInfo(report(c.status, c.itemType));

    EXPECT_EQ(row.text("lblName"), "魂斗罗");
    EXPECT_EQ(row.text("lblSpeed"), QString::fromUtf8(c.state));
    EXPECT_EQ(row.text("lblSize"), "1.00 MB/10.00 MB");
    EXPECT_EQ(row.button("btnRun")->isHidden(), !c.runnable);
    EXPECT_EQ(row.button("btnPause")->isHidden(), !c.pauseShown);
    EXPECT_EQ(row.button("btnPause")->isEnabled(), c.action != nullptr);
    if (c.action) {
        EXPECT_EQ(row.button("btnPause")->text(), QString::fromUtf8(c.action));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reports, DownloadRowStatus,
    ::testing::Values(StatusCase{"idle", IDLE, GAME, "就绪", "暂停", false, true},
                      StatusCase{"ready", READY, GAME, "准备下载", "暂停", false, true},
                      StatusCase{"ready_ok", READY_OK, EMULATOR, "准备下载", "暂停", false, true},
                      StatusCase{"paused", PAUSE, GAME, "已暂停", "恢复", false, true},
                      StatusCase{"failed", FAILED, GAME, "服务器上找不到要下载的文件（HTTP 404）", "重试", false, true},
                      StatusCase{"unzipping", UNZIPING, GAME, "解压中", nullptr, false, true},
                      StatusCase{"finished_game", FINISHED, GAME, "下载成功", nullptr, true, false},
                      // Ended for good: nothing to pause, no button that says so.
                      StatusCase{"finished_emulator", FINISHED, EMULATOR, "下载成功", nullptr, false, false},
                      StatusCase{"removed", REMOVED, GAME, "已删除", nullptr, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct ProgressCase {
    const char* name;
    int status;
    const wchar_t* reason;
    const char* state;
    int progress;
};

class DownloadRowProgress : public ::testing::TestWithParam<ProgressCase> {};

// A row built for a task that stopped (the page opened after the pause or failure)
// shows how far the task got, and a failure says so when its reason was not kept.
TEST_P(DownloadRowProgress, ShowsHowFarTheTaskGot)
{
    const ProgressCase& c = GetParam();
    Row row;
    DownloadInfo info = report(c.status);
    info.reason = c.reason;

    row.widget.setInfo(info);

    EXPECT_EQ(row.text("lblSpeed"), QString::fromUtf8(c.state));
    EXPECT_EQ(row.widget.findChild<QProgressBar*>("pb")->value(), c.progress);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, DownloadRowProgress,
    ::testing::Values(ProgressCase{"paused", PAUSE, L"", "已暂停", 10},
                      ProgressCase{"failed", FAILED, L"磁盘空间不足", "磁盘空间不足", 10},
                      ProgressCase{"failed_in_an_earlier_run", FAILED, L"", "下载失败", 10},
                      ProgressCase{"queued", IDLE, L"", "就绪", 10},
                      ProgressCase{"finished", FINISHED, L"", "下载成功", 100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DownloadRow, DownloadingShowsSpeedElapsedTimeAndProgress)
{
    Row row;
    row.widget.setInfo(report(PAUSE));
    DownloadInfo running = report(DOWNLOADING);
    running.downloadedSize = 4 << 20; // this run's bytes; the 1 MiB cached before do not count for the speed
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int64_t now = helmkit::unixTime();
        running.startTime = now - 4;
        row.widget.setInfo(running);
        if (helmkit::unixTime() == now)
            break; // no second boundary in between
    }

    EXPECT_EQ(row.text("lblSpeed"), "1.00 MB/S");
    EXPECT_EQ(row.text("lblLossTime"), "00:00:04");
    EXPECT_EQ(row.widget.findChild<QProgressBar*>("pb")->value(), 50);
    EXPECT_EQ(row.button("btnPause")->text(), "暂停");
    EXPECT_TRUE(row.button("btnPause")->isEnabled());
}

TEST(DownloadRow, ReportsWithoutMeasureKeepWhatWasShown)
{
    Row row;
    row.widget.setInfo(report(PAUSE));

    DownloadInfo firstSecond = report(DOWNLOADING);
    firstSecond.startTime = helmkit::unixTime() + 1; // not a whole second into the run
    row.widget.setInfo(firstSecond);
    EXPECT_EQ(row.text("lblSpeed"), "已暂停");

    row.widget.setInfo(report(INSTALLING));
    EXPECT_EQ(row.text("lblSpeed"), "已暂停");
    EXPECT_EQ(row.button("btnPause")->text(), "暂停");

    DownloadInfo unknownSize = report(PAUSE);
    unknownSize.totalSize = 0;
    row.widget.setInfo(unknownSize);
    EXPECT_TRUE(row.widget.findChild<QLabel*>("lblSize")->isHidden());
    EXPECT_TRUE(row.widget.findChild<QLabel*>("lblLossTime")->isHidden());
}

// A name or a reason of any length is cut to the row, whole in its tool tip, and the
// row's buttons stay in it however narrow the page.
TEST(DownloadRow, LongNamesAndReasonsAreCutToTheRowWithItsButtonsInView)
{
    const QString longName = QStringLiteral("超长的游戏名称 Legend of the Crystal Warriors ").repeated(8).trimmed();
    const QString longReason = QStringLiteral("网络错误 (Could not establish connection) ").repeated(4).trimmed();
    Row row;
    DownloadInfo info = report(FAILED);
    info.title = longName.toStdWString();
    info.reason = longReason.toStdWString();
    row.widget.setInfo(info);

    const int narrow = 640;
    EXPECT_LE(row.widget.minimumSizeHint().width(), narrow);
    row.widget.resize(narrow, row.widget.sizeHint().height());
    row.widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row.widget));
    for (const char* name : {"btnPause", "btnRemove"}) {
        const QPushButton* button = row.button(name);
        const QRect shown(button->mapTo(&row.widget, QPoint(0, 0)), button->size());
        EXPECT_TRUE(row.widget.rect().contains(shown)) << name << " at " << shown.x() << "+" << shown.width();
    }
    struct Label {
        const char* name;
        QString text;
    };
    for (const Label& label : {Label{"lblName", longName}, Label{"lblSpeed", longReason}}) {
        SCOPED_TRACE(label.name);
        auto* shown = row.widget.findChild<QtElidedLabel*>(label.name);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->text(), label.text);
        EXPECT_TRUE(shown->isElided());
        QHelpEvent help(QEvent::ToolTip, shown->rect().center(), shown->mapToGlobal(shown->rect().center()));
        QCoreApplication::sendEvent(shown, &help);
        EXPECT_EQ(testsupport::shownToolTip(QToolTip::isVisible() ? QToolTip::text() : QString()), label.text);
        QToolTip::hideText();
    }
}

} // namespace
