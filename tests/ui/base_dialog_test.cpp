#include "modal.h"

#include "ui/basedialog/TitleBarCtrlWidget.h"
#include "ui/dialogs/InputDialog.h"
#include "ui/dialogs/TipDialog.h"

#include <frameless/FramelessHelper.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// A main window at (100, 100), 800 x 600, with a button the dialogs are opened from.
class DialogOverWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.setGeometry(100, 100, 800, 600);
        opener = new QPushButton(&window);
        opener->move(600, 500);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    QPushButton* opener = nullptr;
};

TEST_F(DialogOverWindow, FirstShowCentresOnTheOpenersWindowLaterShowsKeepThePosition)
{
    TipDialog dialog(opener, QStringLiteral("提示内容"));
    dialog.show();
    // The window's position is that of its frame, as move() places the frameless dialog.
    EXPECT_EQ(dialog.pos(), QPoint(window.x() + (800 - dialog.width()) / 2, window.y() + (600 - dialog.height()) / 2));

    dialog.hide();
    dialog.move(5, 7);
    dialog.show();
    EXPECT_EQ(dialog.pos(), QPoint(5, 7));
}

// With no window on the screen to centre over (the main window not shown yet, or no
// parent at all) the dialog takes the middle of the screen's free area; one larger
// than that area keeps its title bar on the screen.
TEST(DialogWithoutShownWindow, FirstShowCentresOnTheScreen)
{
    QWidget unshown;
    unshown.setGeometry(0, 0, 1202, 900);
    auto* opener = new QPushButton(&unshown);
    const struct {
        const char* name;
        QWidget* parent;
        bool larger;
    } cases[] = {{"opener not shown", opener, false}, {"no parent", nullptr, false}, {"larger than the screen", opener, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TipDialog dialog(c.parent, QStringLiteral("提示内容"));
        const QRect area = dialog.screen()->availableGeometry();
        if (c.larger)
            dialog.setFixedSize(area.size() + QSize(100, 100));
        dialog.show();
        const QPoint expected = c.larger ? area.topLeft()
                                         : QPoint(area.x() + (area.width() - dialog.width()) / 2,
                                                  area.y() + (area.height() - dialog.height()) / 2);
        EXPECT_EQ(dialog.pos(), expected);
    }
}

// A dialog whose contents would like more room than the screen's free area (a long
// service text) shrinks to that area as far as its contents allow, and lies on it
// even when the window it is centred over reaches past the screen's edge.
TEST_F(DialogOverWindow, FirstShowKeepsTheDialogOnTheScreensFreeArea)
{
    const QRect area = window.screen()->availableGeometry();
    const struct {
        const char* name;
        QSize size;
    } cases[] = {{"larger than the area", area.size() + QSize(300, 200)},
                 {"smaller, over a window that reaches past the edge", QSize(500, 400)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TipDialog dialog(opener, QStringLiteral("提示内容"));
        dialog.resize(c.size);
        dialog.show();
        EXPECT_EQ(dialog.size(), c.size.boundedTo(area.size()));
        EXPECT_TRUE(area.contains(dialog.geometry())) << dialog.x() << "," << dialog.y() << " " << dialog.width()
                                                      << "x" << dialog.height();
    }
}

// A dialog built as every form of the program is: the title bar's placeholder above
// "centralWidget", whose contents need `least` and end in a button.
class FormDialog : public BaseDialog {
public:
    FormDialog(QWidget* parent, QSize least)
        : BaseDialog(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* titleBar = new QWidget(this);
        titleBar->setObjectName(QStringLiteral("wigTitleBar"));
        titleBar->setFixedHeight(40);
        layout->addWidget(titleBar);
        auto* contents = new QWidget(this);
        contents->setObjectName(QStringLiteral("centralWidget"));
        auto* column = new QVBoxLayout(contents);
        auto* body = new QWidget(contents);
        body->setMinimumSize(least);
        column->addWidget(body);
        button = new QPushButton(QStringLiteral("确定"), contents);
        column->addWidget(button, 0, Qt::AlignLeft);
        layout->addWidget(contents);
        setWindowTitle(QStringLiteral("设置"));
        initTitleBar(titleBar);
    }

    QPushButton* button = nullptr;
};

// A dialog fixed at, or needing, more than the screen's free area (the import's
// platform chooser fixed at 285x620, the settings 633 px tall on a screen 617 px tall,
// or wider than a screen 800 px wide): it gives way to that area, title bar and close
// button on it, and contents that cannot shrink scroll below the title bar.
TEST_F(DialogOverWindow, ADialogLargerThanTheScreenFitsItAndScrolls)
{
    const QRect area = window.screen()->availableGeometry();
    const auto onArea = [&area](QWidget* w) {
        const QRect global(w->mapToGlobal(QPoint(0, 0)), w->size());
        return area.contains(global);
    };

    onModal([&](QWidget* modal) {
        EXPECT_TRUE(onArea(modal)) << modal->width() << "x" << modal->height();
        for (const char* name : {"btnOk", "btnCancel"})
            EXPECT_TRUE(onArea(modal->findChild<QPushButton*>(QString::fromLatin1(name)))) << name;
        modal->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    });
    const int row = InputDialog::getRow(opener, QStringLiteral("提示"), QStringLiteral("请选择模拟器类型"),
                                        {QStringLiteral("FC"), QStringLiteral("SFC")}, QSize(285, area.height() + 20));
    EXPECT_EQ(row, 0);

    const struct {
        const char* name;
        QSize least;
        bool scrolls;
    } cases[] = {{"fits", area.size() / 2, false},
                 {"too tall", QSize(300, area.height() + 33), true},
                 {"too wide", QSize(area.width() + 29, 200), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormDialog dialog(opener, c.least);
        dialog.show();
        EXPECT_TRUE(onArea(&dialog)) << dialog.width() << "x" << dialog.height();
        EXPECT_TRUE(onArea(titleBarCloseButton(&dialog)));
        auto* scroll = dialog.findChild<QScrollArea*>();
        ASSERT_EQ(scroll != nullptr, c.scrolls);
        if (!scroll)
            continue;
        QApplication::processEvents();
        scroll->ensureWidgetVisible(dialog.button);
        EXPECT_TRUE(onArea(dialog.button));
        EXPECT_TRUE(scroll->viewport()->rect().contains(
            QRect(dialog.button->mapTo(scroll->viewport(), QPoint(0, 0)), dialog.button->size())))
            << "the button cannot be scrolled to";
    }
}

TEST_F(DialogOverWindow, OnlyTheFreePartOfTheTitleBarDrags)
{
    TipDialog dialog(opener, QStringLiteral("提示内容"));
    dialog.show();
    auto* helper = dialog.findChild<FramelessHelper*>();
    ASSERT_NE(helper, nullptr);
    QWidget* titleBar = dialog.findChild<QWidget*>(QStringLiteral("wigTitleBar"));
    QLabel* title = nullptr;
    for (QLabel* label : titleBar->findChildren<QLabel*>()) {
        if (label->text() == dialog.windowTitle())
            title = label;
    }
    ASSERT_NE(title, nullptr);
    auto inDialog = [&](QWidget* w, QPoint p) { return w->mapTo(&dialog, p); };

    EXPECT_FALSE(helper->hitTestVisible(inDialog(title, title->rect().center()))) << "title label";
    EXPECT_FALSE(helper->hitTestVisible(inDialog(titleBarCloseButton(&dialog), {5, 5}))) << "close button";
    const QPoint free = inDialog(title, {title->width() + 10, title->height() / 2});
    EXPECT_TRUE(helper->hitTestVisible(free)) << "free band";
}

TEST_F(DialogOverWindow, TitleBarCloseRejectsAndTheNoTipBoxIsStillRead)
{
    TipDialog dialog(opener, QStringLiteral("提示内容"));
    onModal([](QWidget* modal) {
        modal->findChild<QCheckBox*>(QStringLiteral("cbNoTip"))->setChecked(true);
        titleBarCloseButton(modal)->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(dialog.isNoTipChecked());
}

} // namespace

namespace {

// The button changes with its own window's state only, and only when that state
// changes: a new icon repaints the button, and a repaint while the window is being
// resized waits for the display.
TEST(TitleBarStrip, MaxButtonFollowsItsOwnWindowWhateverMaximisedIt)
{
    QWidget first;
    QWidget second;
    auto* firstStrip = new TitleBarCtrlWidget(&first);
    auto* secondStrip = new TitleBarCtrlWidget(&second);
    first.show();
    second.show();
    const qint64 secondIcon = secondStrip->maxButton()->icon().cacheKey();

    first.showMaximized();
    QCoreApplication::processEvents();
    EXPECT_EQ(firstStrip->maxButton()->toolTip(), QStringLiteral("恢复"));
    EXPECT_EQ(secondStrip->maxButton()->toolTip(), QStringLiteral("最大化"));
    EXPECT_EQ(secondStrip->maxButton()->icon().cacheKey(), secondIcon) << "the other window's button changed";

    // The window system confirms the state the window already has.
    const qint64 restoreIcon = firstStrip->maxButton()->icon().cacheKey();
    QWindowStateChangeEvent confirmed(Qt::WindowMaximized);
    QCoreApplication::sendEvent(&first, &confirmed);
    QCoreApplication::sendEvent(first.windowHandle(), &confirmed);
    EXPECT_EQ(firstStrip->maxButton()->icon().cacheKey(), restoreIcon) << "the unchanged state changed the button";

    firstStrip->maxButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(first.isMaximized());
    EXPECT_EQ(firstStrip->maxButton()->toolTip(), QStringLiteral("最大化"));
}

} // namespace
