// Not a test: renders the home, search and download pages against the demo service
// and saves them as PNG files, for looking at under Xvfb:
//   ORVANE_SHOT_DIR=/tmp/shots ORVANE_SHOT_THEME=2 QT_QPA_PLATFORM=xcb xvfb-run -a
//     -s "-screen 0 1400x1000x24" bin/page_screenshots
// ORVANE_SHOT_THEME is 1 (light) or 2 (dark); ORVANE_SHOT_LANG 2 gives English;
// ORVANE_SHOT_WINDOW=<w>x<h> sizes the window (1180x900 without it), for a small
// screen at a larger scale (QT_SCALE_FACTOR).

#include "page_fixture.h"

#include "ui/classify/ClassifyWidget.h"
#include "ui/download/DownloadWidget.h"
#include "ui/downloadmgr/DownloadMgrWidget.h"
#include "ui/featured/FeaturedWidget.h"

#include "db/DbUtil.h"
#include "utils/Config.h"
#include "utils/DownloadMgr.h"
#include "utils/DownloadReason.h"
#include "utils/OvUtil.h"

#include <helmkit/strings.h>
#include <helmkit/timeutil.h>
#include <widgetkit/QtCarousel.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QScreen>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

#include <thread>

namespace {

class Screenshots : public pagetest::PageTest {
protected:
    void SetUp() override
    {
        // Checked before PageTest::SetUp, so a skipped run never starts the demo service.
        if (qEnvironmentVariableIsEmpty("ORVANE_SHOT_DIR"))
            GTEST_SKIP() << "ORVANE_SHOT_DIR is not set";
        PageTest::SetUp();
        outDir = qEnvironmentVariable("ORVANE_SHOT_DIR");
        // Any value other than 2, an unset variable included (read as 0), gives the light theme 1.
        OvUtil::config->Theme = qEnvironmentVariableIntValue("ORVANE_SHOT_THEME") == 2 ? 2 : 1;
        ASSERT_TRUE(OvUtil::applyTheme());
        if (qEnvironmentVariableIntValue("ORVANE_SHOT_LANG") == 2) {
            // Both catalogues are loaded; each translator is parented to qApp, so it lives for the
            // rest of the run.
            for (const char* catalogue : {":/i18n/ov_en.qm", ":/i18n/ov2_en.qm"}) {
                auto* translator = new QTranslator(qApp);
                ASSERT_TRUE(translator->load(catalogue));
                QCoreApplication::installTranslator(translator);
            }
        }
        window->setObjectName("centralWidget"); // the main window's background
        // Lets the style sheet's background for centralWidget be painted on this widget.
        window->setAttribute(Qt::WA_StyledBackground);
        window->setLayout(new QVBoxLayout);
        window->layout()->setContentsMargins(0, 0, 0, 0);
        // "1400x1000" splits into two parts and sets that size; an unset variable splits into one
        // empty part and gives 1180x900. A part that is not a number becomes 0 through toInt.
        const QStringList size = qEnvironmentVariable("ORVANE_SHOT_WINDOW").split('x');
        window->resize(size.size() == 2 ? QSize(size[0].toInt(), size[1].toInt()) : QSize(1180, 900));
    }

    // The first showing of the download page, its list read.
    static void open(DownloadMgrWidget* page)
    {
        // An ASSERT failure here returns only from open; the calling test goes on.
        page->initIfNeed();
        ASSERT_TRUE(pagetest::waitFor([page] { return !page->loading(); }));
    }

    void show(QWidget* page)
    {
        // In the zero-margin layout the page fills the whole window.
        window->layout()->addWidget(page);
        window->show();
    }

    // The window, or with wholeScreen the screen, so that popups show too.
    void save(const QString& name, bool wholeScreen = false)
    {
        // The wait lets pending events and repaints run before the grab.
        QTest::qWait(800);
        const QString lang = qEnvironmentVariableIntValue("ORVANE_SHOT_LANG") == 2 ? "en" : "zh";
        const QString theme = OvUtil::config->Theme == 2 ? "dark" : "light";
        // grabWindow(0) takes the whole screen, so popups and dialogs that are windows of their
        // own appear; grab() renders only this window's widgets.
        const QPixmap shot = wholeScreen ? window->screen()->grabWindow(0) : window->grab();
        // For example, /tmp/shots, "home", dark theme and English give
        // /tmp/shots/home-dark-en.png.
        ASSERT_TRUE(shot.save(QString("%1/%2-%3-%4.png").arg(outDir, name, theme, lang)));
    }

    QString outDir;
};

TEST_F(Screenshots, HomePage)
{
    auto* page = new FeaturedWidget;
    show(page);
    page->initQr();
    // initData runs on a thread of its own and is joined, as the start-up chain runs it; the
    // carousel fills later, so the test waits until it holds items.
    std::thread chain([page] { page->initData(std::make_shared<std::string>()); });
    chain.join();
    ASSERT_TRUE(pagetest::waitFor([page] { return !page->findChild<QtCarousel*>()->items().isEmpty(); }));
    save("home");
}

TEST_F(Screenshots, SearchPage)
{
    auto* page = new ClassifyWidget;
    show(page);
    std::thread chain([page] { page->initData(std::make_shared<std::string>()); });
    chain.join();
    // Lets the events posted during initData run before initIfNeed.
    QCoreApplication::processEvents();
    page->initIfNeed();
    save("search");

    // The histories are set first, then a key press goes to the focused keyword field; the whole
    // screen is saved so that a popup outside the window is captured.
    OvUtil::config->SearchHistories = {"魂斗罗", "Star Fighter", "赛车"};
    auto* keyword = page->findChild<QLineEdit*>("edtKeyword");
    keyword->setFocus();
    QTest::keyClick(keyword, Qt::Key_Backspace);
    save("search-history", true);
}

TEST_F(Screenshots, DownloadPage)
{
    // Twelve rows: indexes 1 failed, 2 and 5 finished, 3 removed, the rest paused; only finished
    // rows get an installed game.
    const int states[] = {PAUSE, FAILED, FINISHED, REMOVED, PAUSE, FINISHED, PAUSE, PAUSE, PAUSE, PAUSE, PAUSE, PAUSE};
    for (int i = 0; i < 12; ++i) {
        storeGame(1000001 + i, states[i] == FINISHED);
        db::DownloadTask row;
        row.id = i + 1;
        row.name = L"演示游戏 " + std::to_wstring(i + 1) + L" - A Long Stand-in Title";
        // Row i+1 has (i+1) × 3,000,000 of 48,000,000 bytes, so row 12 has 36,000,000.
        row.downloaded_size = (i + 1) * 3'000'000;
        row.total_size = 48'000'000;
        row.status = states[i];
        row.ico = helmkit::utf8ToWide(base + "/images/cover/" + std::to_string(1000001 + i) + ".png");
        row.item_type = GAME;
        row.tid = 1000001 + i;
        DbUtil::storage()->replace(row);
    }
    auto* page = new DownloadMgrWidget;
    show(page);
    open(page);
    // Task 2, stored as failed, fails again through the download manager with an HTTP 404 reason,
    // as in this run.
    OvUtil::downloadMgr->changeTaskStatus(2, FAILED, DownloadReason::ofHttpStatus(404));
    // Row 12 is read back and announced as downloading, started 75 seconds ago with 9,000,000
    // bytes, by emitting the manager's signal directly; no real download starts.
    DownloadInfo running = DownloadMgrWidget::toDownloadInfo([] {
        db::DownloadTask row;
        DbUtil::getById<db::DownloadTask>(12, row);
        return row;
    }());
    running.status = DOWNLOADING;
    running.startTime = helmkit::unixTime() - 75;
    running.downloadedSize = 9'000'000;
    emit OvUtil::downloadMgr->taskStatusChanged(running);
    save("downloads");
    // The older rows: failed (in this run and an earlier one), finished, removed.
    page->loadPage(1);
    save("downloads-older");
    // Clearing asks first, then keeps the unfinished downloads.
    QTimer::singleShot(1000, [this] {
        save("downloads-clear-question", true);
        QApplication::activeModalWidget()->findChild<QMessageBox*>()->button(QMessageBox::Ok)->click();
    });
    page->findChild<QPushButton*>("btnClear")->click();
    save("downloads-cleared");
}

// 50,000 downloads of earlier runs in every state: the first page, one in the middle
// and the last, then every row ticked.
TEST_F(Screenshots, DownloadPageOfFiftyThousand)
{
    constexpr int kDownloads = 50000;
    const int states[] = {PAUSE, FAILED, FINISHED, REMOVED, DOWNLOADING};
    {
        // All 50,000 games and rows go through one transaction, committed once; the block releases
        // the storage before the page opens.
        auto storage = DbUtil::storage();
        auto transaction = storage->transaction();
        for (int i = 0; i < kDownloads; ++i) {
            db::Game game;
            game.id = 1000001 + static_cast<uint64_t>(i);
            game.name = "演示游戏 " + std::to_string(i + 1);
            game.installed = states[i % 5] == FINISHED;
            storage->replace(game);
            db::DownloadTask row;
            row.id = i + 1;
            row.name = helmkit::utf8ToWide(game.name);
            // (i % 16 + 1) × 3,000,000 runs from 3,000,000 to 48,000,000, so every sixteenth row
            // is at full size.
            row.downloaded_size = (i % 16 + 1) * 3'000'000;
            row.total_size = 48'000'000;
            // i % 5 cycles through the five states, giving 10,000 rows of each; only failed rows
            // carry a reason.
            row.status = states[i % 5];
            if (row.status == FAILED)
                row.reason = DownloadReason::ofHttpStatus(404);
            // Covers repeat every 200 games.
            row.ico = helmkit::utf8ToWide(base + "/images/cover/" + std::to_string(1000001 + i % 200) + ".png");
            row.item_type = GAME;
            row.tid = static_cast<int>(game.id);
            storage->replace(row);
        }
        transaction.commit();
    }
    auto* page = new DownloadMgrWidget;
    show(page);
    open(page);
    save("downloads-50000-first");
    // kDownloads / 20 is 2500 and kDownloads / 10 - 1 is 4999, saved as the middle and the last
    // page.
    page->loadPage(kDownloads / 20);
    save("downloads-50000-middle");
    page->loadPage(kDownloads / 10 - 1);
    save("downloads-50000-last");
    // After ticking chkAll, page 2501 is shown to see whether rows of a page not yet shown come
    // ticked too.
    page->findChild<QCheckBox*>("chkAll")->click();
    page->loadPage(kDownloads / 20 + 1);
    save("downloads-50000-all-ticked");
}

} // namespace
