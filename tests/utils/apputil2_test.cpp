/*
 * Checks AppUtil2's toasts, its rounded pixmap and the caption of the game action button. Toasts
 * log their text at once through a capture and show on the GUI thread only once events are
 * processed. A toast goes to the given parent, or to the main window if that parent has been
 * deleted, and shows nothing when there is neither. The action caption comes from a per-case
 * library database holding one game.
 */
#include "utils/AppUtil2.h"

#include "db/DbUtil.h"
#include "utils/Config.h"
#include "utils/Handler.h"
#include "utils/OvUtil.h"

#include "support/temp_dir.h"
#include "support/log_capture.h"

#include <helmkit/strings.h>

#include <widgetkit/QtToast.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <memory>
#include <thread>

namespace {

// Unlike uitest::toastCount, this does not process events, so a test can count both before and
// after the queued toast arrives.
int toastsOn(const QWidget& widget)
{
    return static_cast<int>(widget.findChildren<QtToast*>().size());
}

// Captures log lines as "<level letter>|<message>" and gives the toasts a
// settings record; the main window starts out absent.
class Toasts : public ::testing::Test {
protected:
    void SetUp() override
    {
        OvUtil::config = new Config(helmkit::utf8ToWide((dir_ / "orvane.cfg").string()));
    }

    void TearDown() override
    {
        // Some tests point mainWindow at a local widget; resetting it keeps a dangling pointer
        // from reaching the next test.
        OvUtil::mainWindow = nullptr;
        delete OvUtil::config;
        OvUtil::config = nullptr;
    }

    testsupport::LogCapture log_{"%L|%v"};
    testsupport::TempDir dir_;
};

// Handler::instance is process-wide and CTest runs each case in a process of its
// own; this case needs the dispatcher not yet made.
TEST_F(Toasts, BeforeTheDispatcherExistsOnlyTheLogLineIsWritten)
{
    // The check fails if an earlier test in the same process has already created the dispatcher.
    ASSERT_EQ(Handler::instance, nullptr);
    QWidget parent;
    AppUtil2::error(QStringLiteral("网络错误"), &parent);
    QCoreApplication::processEvents();
    EXPECT_EQ(toastsOn(parent), 0);
    // The error is logged first, then a warning that the dispatcher is not initialized, and no
    // toast is shown.
    EXPECT_EQ(log_.text(), "E|网络错误\nW|not initialized.\n");
}

struct ToastKind {
    const char* name;
    void (*show)(const QString& text, QWidget* parent);
    const char* logged;
};

class ToastKinds : public Toasts, public ::testing::WithParamInterface<ToastKind> {};

TEST_P(ToastKinds, LogsAtOnceAndShowsOnTheGuiThreadLater)
{
    ASSERT_TRUE(Handler::init());
    QWidget parent;
    // Calling from another thread and joining before any events are processed shows that the log
    // line is written at once while the toast waits in the queue.
    std::thread([&] { GetParam().show("下载完成", &parent); }).join();

    EXPECT_EQ(log_.text(), GetParam().logged);
    EXPECT_EQ(toastsOn(parent), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(toastsOn(parent), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ToastKinds,
                         ::testing::Values(ToastKind{"Error",
                                                     [](const QString& text, QWidget* parent) {
                                                         AppUtil2::error(text, parent);
                                                     },
                                                     "E|下载完成\n"},
                                           ToastKind{"Warning",
                                                     [](const QString& text, QWidget* parent) {
                                                         AppUtil2::warning(text, parent);
                                                     },
                                                     "W|下载完成\n"},
                                           ToastKind{"Info", &AppUtil2::info, ""},
                                           ToastKind{"Success", &AppUtil2::success, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Toasts, GoesToTheMainWindowWhenTheParentIsGone)
{
    ASSERT_TRUE(Handler::init());
    QWidget mainWindow;
    OvUtil::mainWindow = &mainWindow;
    auto* dialog = new QWidget;
    // The dialog is deleted before the queued toast is handled, so the toast falls back to the
    // main window.
    std::thread([dialog] { AppUtil2::info("已复制", dialog); }).join();
    delete dialog;

    QCoreApplication::processEvents();
    EXPECT_EQ(toastsOn(mainWindow), 1);
}

TEST_F(Toasts, ShowNothingWithoutParentOrMainWindow)
{
    ASSERT_TRUE(Handler::init());
    AppUtil2::success("已保存", nullptr);
    // No widget in the application is a toast, so nothing was created even in hidden form.
    for (QWidget* widget : QApplication::allWidgets())
        EXPECT_EQ(qobject_cast<QtToast*>(widget), nullptr);
}

TEST(RoundedPixmap, DrawsIntoACanvasOfTwiceTheSizeWithRoundedCorners)
{
    QPixmap source(100, 50);
    source.fill(Qt::red);

    // For a 40×30 target the canvas is 80×60; the transparent corners show the rounding and the
    // middle pixel keeps the source colour.
    const QImage result = AppUtil2::roundedPixmap(source, {40, 30}, 8).toImage();

    EXPECT_EQ(result.size(), QSize(80, 60));
    EXPECT_EQ(qAlpha(result.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(result.pixel(79, 59)), 0);
    EXPECT_EQ(result.pixel(40, 30), qRgb(255, 0, 0));
    // An empty source gives an empty result.
    EXPECT_TRUE(AppUtil2::roundedPixmap(QPixmap(), {40, 30}, 8).isNull());
}

struct ActionCase {
    const char* name;
    uint64_t id;
    int type;
    bool installed;
    const char* caption;
};

class GameActionText : public ::testing::TestWithParam<ActionCase> {
protected:
    void SetUp() override
    {
        DbUtil::init(helmkit::utf8ToWide((dir_ / "orvane.db").string()));
        db::Game game;
        // Only game 1000123 is stored; the other ids in the cases look up a game that is absent.
        game.id = 1000123;
        game.type = GetParam().type;
        game.installed = GetParam().installed;
        DbUtil::storage()->replace(game);
    }

    testsupport::TempDir dir_;
};

TEST_P(GameActionText, NamesWhatTheButtonDoes)
{
    EXPECT_EQ(AppUtil2::gameActionText(GetParam().id), QString::fromUtf8(GetParam().caption));
}

// Id 0 and an installed game give 启动; an id missing from the library or a type 1 game that is not
// installed gives 获取; a type 2 game gives 启动 even when not installed.
INSTANTIATE_TEST_SUITE_P(Library, GameActionText,
                         ::testing::Values(ActionCase{"NoGame", 0, 1, false, "启动"},
                                           ActionCase{"NotInTheLibrary", 1000999, 1, true, "获取"},
                                           ActionCase{"Installed", 1000123, 1, true, "启动"},
                                           ActionCase{"NotInstalled", 1000123, 1, false, "获取"},
                                           ActionCase{"ImportedNotInstalled", 1000123, 2, false, "启动"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
