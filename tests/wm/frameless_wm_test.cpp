// Frameless windows and dialogs under openbox, moved, resized, maximised and
// minimised with real pointer input the way a user does it.

#include "x11_input.h"

#include "support/painted_sizes.h"
#include "support/wait.h"
#include "themed_test.h"

#include "ui/basedialog/BaseDialog.h"
#include "ui/basedialog/TitleBarCtrlWidget.h"

#include <frameless/FramelessHelper.h>
#include <frameless/SurfaceWarmup.h>

#include <QExposeEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QResource>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <memory>
#include <ostream>

namespace {

constexpr int kTitleHeight = 40;
constexpr int kBorder = 6;
constexpr int kSlack = 4; // pixels the window manager may round a move or resize by

bool nearPoint(QPoint a, QPoint b, int slack = 2 * kSlack)
{
    return (a - b).manhattanLength() <= slack;
}

// How far a window moved by a drag may trail the pointer: the move starts only once
// the pointer has travelled the first step of the drag (so that a double-click is
// still seen), and the window follows from there.
int trail(QPoint pull)
{
    return (pull / 10).manhattanLength() + 2 * kSlack;
}

// A resizable frameless window like the main window: a title band with the
// minimise, maximise and close buttons at its right end.
class FramelessWindow : public QWidget {
public:
    FramelessWindow()
    {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setMinimumSize(400, 300);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* titleBar = new QWidget(this);
        titleBar->setFixedHeight(kTitleHeight);
        auto* titleLayout = new QHBoxLayout(titleBar);
        titleLayout->setContentsMargins(0, 0, 0, 0);
        titleLayout->addStretch();
        controls = new TitleBarCtrlWidget(titleBar);
        titleLayout->addWidget(controls);
        layout->addWidget(titleBar);
        central = new QWidget(this);
        layout->addWidget(central, 1);

        helper = new FramelessHelper(this);
        helper->setDraggableMargins(kBorder, kBorder, kBorder, kBorder);
        helper->setTitleBarHeight(kTitleHeight);
        helper->addExcludeItem(controls);
    }

    TitleBarCtrlWidget* controls = nullptr;
    QWidget* central = nullptr; // below the title band, taking the rest of the window
    FramelessHelper* helper = nullptr;
};

class FramelessUnderWindowManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb" || !std::getenv("ORVANE_TEST_WM_PID"))
            GTEST_SKIP() << "needs an X server with a window manager (run through run_with_openbox.sh)";
        ASSERT_TRUE(x11input::available()) << "the X server has no XTest";
        ASSERT_TRUE(x11input::waitForWindowManager()) << "openbox did not start";
        // The title buttons' icons.
        ASSERT_TRUE(QResource::registerResource(themeFile("ov_night.rcc")));
        window = std::make_unique<FramelessWindow>();
        window->setGeometry(200, 150, 700, 500);
        window->show();
        ASSERT_TRUE(testsupport::waitFor([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
        // The window manager has placed it, and Qt knows where.
        ASSERT_TRUE(testsupport::waitFor([&] {
            return x11input::isManaged(window->winId())
                   && x11input::topLeftOf(window->winId()) == window->mapToGlobal(QPoint(0, 0));
        }));
    }

    void TearDown() override
    {
        window.reset();
        QResource::unregisterResource(themeFile("ov_night.rcc"));
    }

    // A point of the free title band, in global coordinates.
    QPoint titleBand() const { return window->mapToGlobal(QPoint(120, kTitleHeight / 2)); }

    std::unique_ptr<FramelessWindow> window;
};

TEST_F(FramelessUnderWindowManager, MovesByItsTitleBand)
{
    const QPoint before = window->pos();
    x11input::drag(titleBand(), titleBand() + QPoint(150, 90));

    EXPECT_TRUE(testsupport::waitFor([&] { return nearPoint(window->pos(), before + QPoint(150, 90), trail({150, 90})); }))
        << "from " << before.x() << "," << before.y() << " to " << window->pos().x() << "," << window->pos().y();
}

TEST_F(FramelessUnderWindowManager, ClicksOnTheTitleButtonsAreNotDrags)
{
    const QPoint before = window->pos();
    QToolButton* max = window->controls->maxButton();
    const QPoint onButton = max->mapToGlobal(max->rect().center());
    x11input::drag(onButton, onButton + QPoint(100, 100));

    EXPECT_TRUE(nearPoint(window->pos(), before));
}

struct ResizeCase {
    const char* name;
    QPoint grip;   // relative to the window: negative values count from the right or bottom
    QPoint pull;
    QSize growth;
};

class FramelessResize : public FramelessUnderWindowManager, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(FramelessResize, ResizesByItsBorders)
{
    const ResizeCase& c = GetParam();
    const QSize before = window->size();
    const QPoint grip((c.grip.x() < 0 ? before.width() : 0) + c.grip.x(),
                      (c.grip.y() < 0 ? before.height() : 0) + c.grip.y());
    const QPoint from = window->mapToGlobal(grip);
    x11input::drag(from, from + c.pull);

    const QSize wanted = before + c.growth;
    EXPECT_TRUE(testsupport::waitFor([&] {
        return std::abs(window->width() - wanted.width()) <= kSlack && std::abs(window->height() - wanted.height()) <= kSlack;
    })) << "size " << window->width() << "x" << window->height() << ", wanted " << wanted.width() << "x"
        << wanted.height();
}

INSTANTIATE_TEST_SUITE_P(Borders, FramelessResize,
                         ::testing::Values(ResizeCase{"right", {-2, 250}, {120, 0}, {120, 0}},
                                           ResizeCase{"bottom", {350, -2}, {0, 80}, {0, 80}},
                                           ResizeCase{"bottom_right", {-2, -2}, {60, 70}, {60, 70}},
                                           ResizeCase{"left", {1, 250}, {-100, 0}, {100, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FramelessUnderWindowManager, DoubleClickOnTheTitleBandMaximisesAndRestores)
{
    const QRect before = window->geometry();
    x11input::doubleClick(titleBand());
    ASSERT_TRUE(testsupport::waitFor([&] { return window->isMaximized(); }));
    const QRect available = window->screen()->availableGeometry();
    EXPECT_TRUE(testsupport::waitFor([&] { return window->geometry() == available; }))
        << "maximised to " << window->width() << "x" << window->height();
    EXPECT_EQ(window->controls->maxButton()->toolTip(), QString::fromUtf8("恢复")) << "the maximise button is not the restore button";

    x11input::doubleClick(titleBand());
    ASSERT_TRUE(testsupport::waitFor([&] { return !window->isMaximized(); }));
    EXPECT_TRUE(testsupport::waitFor([&] { return window->size() == before.size(); }));
    EXPECT_EQ(window->controls->maxButton()->toolTip(), QString::fromUtf8("最大化"));
}

// Contents that need more width than the screen has: maximising cannot shrink the
// window to the screen, and the margins that keep a maximised window's contents on the
// screen must not widen it further (each margin would raise the layout's minimum, the
// window would grow, and the margins with it, until the program crashed).
TEST_F(FramelessUnderWindowManager, MaximisingContentsWiderThanTheScreenKeepsTheirWidth)
{
    const int tooWide = window->screen()->availableGeometry().width() + 100;
    auto* wide = new QWidget(window.get());
    wide->setMinimumWidth(tooWide);
    window->layout()->addWidget(wide);
    window->setMinimumSize(0, 0); // the layout decides the minimum, as in the main window
    ASSERT_TRUE(testsupport::waitFor([&] { return window->width() >= tooWide; }));
    const int normalWidth = window->width();

    window->showMaximized();
    ASSERT_TRUE(testsupport::waitFor([&] { return window->isMaximized(); }));
    // The window manager and the layout settle: a window that kept growing would ask
    // the window manager again each round.
    for (int round = 0; round < 3; ++round)
        x11input::sync();
    EXPECT_LE(window->width(), normalWidth);
    EXPECT_LE(window->minimumWidth(), normalWidth);

    window->showNormal();
    ASSERT_TRUE(testsupport::waitFor([&] { return !window->isMaximized(); }));
    EXPECT_TRUE(testsupport::waitFor([&] { return window->width() == normalWidth; })) << window->width();
}

// Holds back the news that a window is on the screen until deliver().
class ExposeHolder : public QObject {
public:
    explicit ExposeHolder(QWidget& window)
        : window(window)
    {
        window.winId();
        window.windowHandle()->installEventFilter(this);
    }
    bool holding() const { return held; }
    void deliver()
    {
        window.windowHandle()->removeEventFilter(this);
        QExposeEvent expose(QRegion(QRect(QPoint(0, 0), window.windowHandle()->size())));
        QCoreApplication::sendEvent(window.windowHandle(), &expose);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Expose)
            return false;
        held = true;
        return true;
    }

private:
    QWidget& window;
    bool held = false;
};

// Waits for what the X server shows without letting this program handle any event.
bool waitWithoutEvents(const std::function<bool()>& condition)
{
    for (int tries = 0; tries < 600; ++tries) {
        if (condition())
            return true;
        QThread::msleep(100);
    }
    return false;
}

// Maximised from wherever the restored window stood, or shown maximised from the start:
// the contents fill the screen's available area, with no empty strip as wide and tall
// as the restored window's distance from the screen's corner.
TEST_F(FramelessUnderWindowManager, MaximisedContentsFillTheScreenFromAnyPlace)
{
    const QRect available = window->screen()->availableGeometry();
    enum class Maximised {
        AfterItShows,
        WhenItShows,
        // After it shows but before the program has heard that it is on the screen,
        // and the window manager is done with both before the program hears of either.
        BeforeTheProgramHearsItShown,
    };
    const struct {
        const char* name;
        QRect restored;
        Maximised when;
    } cases[] = {
        {"corner", {available.topLeft(), QSize(700, 500)}, Maximised::AfterItShows},
        {"away from the corner", {available.topLeft() + QPoint(240, 90), QSize(700, 500)}, Maximised::AfterItShows},
        {"near the far corner", {available.bottomRight() - QPoint(720, 520), QSize(700, 500)}, Maximised::AfterItShows},
        {"shown maximised", {available.topLeft() + QPoint(240, 90), QSize(700, 500)}, Maximised::WhenItShows},
        {"maximised before the program hears it shown", {available.bottomRight() - QPoint(720, 520), QSize(700, 500)},
         Maximised::BeforeTheProgramHearsItShown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FramelessWindow shown;
        shown.setGeometry(c.restored);
        switch (c.when) {
        case Maximised::AfterItShows:
            shown.show();
            ASSERT_TRUE(testsupport::waitFor([&] { return x11input::isManaged(shown.winId()); }));
            ASSERT_TRUE(testsupport::waitFor([&] { return shown.geometry() == c.restored; }));
            shown.showMaximized();
            break;
        case Maximised::WhenItShows:
            shown.showMaximized();
            break;
        case Maximised::BeforeTheProgramHearsItShown: {
            // What a busy machine can do: the news that the window is on the screen
            // reaches the program only after the window manager has maximised it, and
            // before the program has heard of its new place.
            ExposeHolder held(shown);
            shown.show();
            ASSERT_TRUE(testsupport::waitFor([&] { return x11input::isManaged(shown.winId()); }));
            ASSERT_TRUE(testsupport::waitFor([&] { return shown.geometry() == c.restored && held.holding(); }));
            shown.showMaximized();
            ASSERT_TRUE(waitWithoutEvents([&] { return x11input::topLeftOf(shown.winId()) == available.topLeft(); }));
            held.deliver();
            break;
        }
        }
        ASSERT_TRUE(testsupport::waitFor([&] { return shown.isMaximized() && shown.geometry() == available; }))
            << "state " << int(shown.windowState()) << ", at " << shown.geometry().x() << "," << shown.geometry().y()
            << " " << shown.geometry().width() << "x" << shown.geometry().height();
        for (int round = 0; round < 3; ++round)
            x11input::sync();
        const QRect contents(shown.controls->parentWidget()->mapToGlobal(QPoint(0, 0)),
                             shown.central->mapToGlobal(shown.central->rect().bottomRight()));
        EXPECT_EQ(contents, available) << "contents " << contents.x() << "," << contents.y() << " "
                                       << contents.width() << "x" << contents.height();
    }
}

// The contents are laid out and painted for the window's new state once the window
// has its new size, not a first time at the size it is leaving: on a large screen that
// extra paint, and the wait for the display to take it, held the window about as long
// again as the maximise itself.
TEST_F(FramelessUnderWindowManager, MaximiseAndRestorePaintTheContentsOnlyAtTheirNewSize)
{
    const QRect available = window->screen()->availableGeometry();
    const QSize restored = window->central->size();
    QToolButton* max = window->controls->maxButton();
    for (int round = 0; round < 3; ++round)
        x11input::sync();
    QCoreApplication::processEvents();

    testsupport::PaintedSizes maximising(window->central);
    x11input::click(max->mapToGlobal(max->rect().center()));
    ASSERT_TRUE(testsupport::waitFor([&] { return window->isMaximized() && window->geometry() == available; }));
    for (int round = 0; round < 3; ++round)
        x11input::sync();
    QCoreApplication::processEvents();
    const QSize maximised = window->central->size();
    EXPECT_FALSE(maximising.sizes.isEmpty());
    EXPECT_EQ(maximising.sizes.count(maximised), maximising.sizes.size()) << "painted at " << maximising.sizes.first().width()
                                                                         << "x" << maximising.sizes.first().height();

    testsupport::PaintedSizes restoring(window->central);
    x11input::click(max->mapToGlobal(max->rect().center()));
    ASSERT_TRUE(testsupport::waitFor([&] { return !window->isMaximized() && window->central->size() == restored; }));
    for (int round = 0; round < 3; ++round)
        x11input::sync();
    QCoreApplication::processEvents();
    EXPECT_FALSE(restoring.sizes.isEmpty());
    EXPECT_EQ(restoring.sizes.count(restored), restoring.sizes.size()) << "painted at " << restoring.sizes.first().width()
                                                                      << "x" << restoring.sizes.first().height();
}

// The colour the X server shows at a point of the screen.
QColor shownAt(QPoint global)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage().pixelColor(0, 0);
}

// A window whose surface is readied for its maximises as it first comes on the
// screen, as the main window is.
class WarmedUpWindow : public FramelessWindow {
protected:
    void showEvent(QShowEvent* event) override
    {
        FramelessWindow::showEvent(event);
        if (std::exchange(firstShow, false))
            frameless::readySurfaceForMaximise(this);
    }

private:
    bool firstShow = true;
};

// The memory pages the calling thread has mapped so far.
long pagesMappedByThisThread()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// A restored window's size, as a share of the available area: Qt's surface keeps
// memory for a larger one only while the window is more than half of it.
struct RestoredShare {
    const char* name;
    double share;
};

void PrintTo(const RestoredShare& share, std::ostream* out)
{
    *out << share.name;
}

class SurfaceReadiedForMaximising : public FramelessUnderWindowManager,
                                    public ::testing::WithParamInterface<RestoredShare> {};

// The readying shows the surface in the window part by part before the window's
// first frame: that frame, and the maximised window's, are what stays on the screen.
// Each maximise, the first and one after a restore, paints into memory the GUI thread
// finds mapped: the pages of a new screen-sized surface, first written while the
// window paints, held the window for longer than a page change.
TEST_P(SurfaceReadiedForMaximising, ShowsTheWindowsOwnFramesAndPaintsIntoMappedMemory)
{
    const QRect available = window->screen()->availableGeometry();
    WarmedUpWindow shown;
    shown.central->setAutoFillBackground(true);
    QPalette red = shown.central->palette();
    red.setColor(QPalette::Window, Qt::red);
    shown.central->setPalette(red);
    const double side = std::sqrt(GetParam().share);
    const QRect restored(available.topLeft() + QPoint(10, 10),
                         QSize(int(available.width() * side), int(available.height() * side)));
    shown.setGeometry(restored);
    shown.show();
    ASSERT_TRUE(testsupport::waitFor([&] { return x11input::isManaged(shown.winId()) && shown.geometry() == restored; }));
    // What the program sent settles; then the screen is watched with no event handled,
    // so that no later repaint covers what the first frame left.
    const auto showsItsContents = [&] {
        QTest::qWait(200);
        return waitWithoutEvents([&] {
            x11input::sync();
            return shownAt(shown.central->mapToGlobal(shown.central->rect().center())) == QColor(Qt::red)
                   && shownAt(shown.central->mapToGlobal(shown.central->rect().bottomRight() - QPoint(2, 2)))
                          == QColor(Qt::red);
        });
    };
    EXPECT_TRUE(showsItsContents()) << "restored";

    const qreal ratio = shown.devicePixelRatioF();
    const long surfacePages = long(available.width() * ratio * available.height() * ratio * 4 / 4096);
    for (const char* maximise : {"first", "second"}) {
        QTest::qWait(300);
        const long mappedBefore = pagesMappedByThisThread();
        shown.showMaximized();
        ASSERT_TRUE(testsupport::waitFor([&] { return shown.isMaximized() && shown.geometry() == available; }));
        EXPECT_TRUE(showsItsContents()) << maximise << " maximise";
        EXPECT_LT(pagesMappedByThisThread() - mappedBefore, surfacePages / 4)
            << "pages mapped on the GUI thread by the " << maximise << " maximise, of a surface of " << surfacePages;

        shown.showNormal();
        ASSERT_TRUE(testsupport::waitFor([&] { return !shown.isMaximized() && shown.geometry() == restored; }));
        EXPECT_TRUE(showsItsContents()) << "restored after the " << maximise << " maximise";
    }
}

INSTANTIATE_TEST_SUITE_P(RestoredWindows, SurfaceReadiedForMaximising,
                         ::testing::Values(RestoredShare{"HalfTheAreaOrLess", 0.3},
                                           RestoredShare{"MoreThanHalfTheArea", 0.7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FramelessUnderWindowManager, MinimiseButtonIconifiesAndTheWindowComesBack)
{
    QToolButton* min = window->controls->minButton();
    x11input::click(min->mapToGlobal(min->rect().center()));
    ASSERT_TRUE(testsupport::waitFor([&] { return window->isMinimized(); }));
    EXPECT_TRUE(testsupport::waitFor([&] { return !window->windowHandle()->isExposed(); }));

    // What the tray menu's entry does.
    window->showNormal();
    window->activateWindow();
    EXPECT_TRUE(testsupport::waitFor([&] { return !window->isMinimized() && window->windowHandle()->isExposed(); }));
}

// A dialog of the program's own kind: frameless, fixed size, centred over its parent
// as it shows (a move just before the window is mapped).
class TitledDialog : public BaseDialog {
public:
    explicit TitledDialog(QWidget* parent)
        : BaseDialog(parent)
    {
        setWindowTitle("Dialog");
        setFixedSize(420, 260);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* titleBar = new QWidget(this);
        titleBar->setFixedHeight(kTitleHeight);
        layout->addWidget(titleBar);
        layout->addStretch();
        initTitleBar(titleBar);
    }
};

// Qt must know where the window manager put the dialog, or a drag makes it leap and
// its popups open elsewhere.
TEST_F(FramelessUnderWindowManager, DialogKnowsItsPlaceAndMovesByItsTitleBand)
{
    TitledDialog dialog(window.get());
    dialog.show();
    ASSERT_TRUE(testsupport::waitFor([&] { return dialog.windowHandle() && dialog.windowHandle()->isExposed(); }));
    const auto shownAt = [&] { return x11input::topLeftOf(dialog.winId()); };
    const QPoint onScreen = shownAt();
    EXPECT_TRUE(testsupport::waitFor([&] { return dialog.mapToGlobal(QPoint(0, 0)) == onScreen; }))
        << "Qt puts the dialog at " << dialog.mapToGlobal(QPoint(0, 0)).x() << "," << dialog.mapToGlobal(QPoint(0, 0)).y()
        << ", the screen shows it at " << onScreen.x() << "," << onScreen.y();

    // The free band right of the title, where the user sees it.
    const QPoint band = onScreen + QPoint(dialog.width() - 120, kTitleHeight / 2);
    const QPoint pull(120, 80);
    x11input::drag(band, band + pull);
    EXPECT_TRUE(testsupport::waitFor([&] {
        return nearPoint(shownAt(), onScreen + pull, trail(pull)) && dialog.pos() == shownAt();
    })) << "from " << onScreen.x() << "," << onScreen.y() << " to " << shownAt().x() << "," << shownAt().y();
}

} // namespace
