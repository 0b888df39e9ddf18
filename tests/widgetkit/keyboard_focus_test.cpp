#include "widgetkit/KeyboardFocus.h"

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Shows the window and makes it the active one, as the user's window is.
void showActive(QWidget& window)
{
    keyboardfocus::install();
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// Enter on a button the user moved to with Tab presses that button, in a plain window
// as in a dialog, whatever kind of button it is and whichever the dialog's default.
struct EnterCase {
    const char* name;
    bool inDialog;
    bool toolButton;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool held;   // the key repeats while held
    int clicks;  // of the focused button
};

void PrintTo(const EnterCase& c, std::ostream* out)
{
    *out << c.name;
}

class EnterKey : public ::testing::TestWithParam<EnterCase> {};

TEST_P(EnterKey, PressesTheFocusedButtonOnly)
{
    const EnterCase& c = GetParam();
    std::unique_ptr<QWidget> window(c.inDialog ? new QDialog : new QWidget);
    auto* layout = new QVBoxLayout(window.get());
    auto* preferred = new QPushButton(QStringLiteral("Default"), window.get());
    preferred->setDefault(true);
    QAbstractButton* focused = nullptr;
    if (c.toolButton) {
        auto* tool = new QToolButton(window.get());
        tool->setFocusPolicy(Qt::StrongFocus);
        focused = tool;
    } else {
        focused = new QPushButton(window.get());
    }
    focused->setText(QStringLiteral("Focused"));
    layout->addWidget(focused);
    layout->addWidget(preferred);
    ASSERT_NO_FATAL_FAILURE(showActive(*window));
    focused->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(focused->hasFocus());
    QSignalSpy pressed(focused, &QAbstractButton::clicked);
    QSignalSpy answered(preferred, &QAbstractButton::clicked);

    QTest::keyPress(focused, c.key, c.modifiers);
    if (c.held)
        QTest::simulateEvent(focused, true, c.key, c.modifiers, QString(), true);
    QTest::keyRelease(focused, c.key, c.modifiers);

    EXPECT_EQ(pressed.count(), c.clicks);
    EXPECT_EQ(answered.count(), 0) << "the default button answered a key meant for the focused one";
}

INSTANTIATE_TEST_SUITE_P(
    Keyboard, EnterKey,
    ::testing::Values(
        EnterCase{"PushButtonInAWindow", false, false, Qt::Key_Return, Qt::NoModifier, false, 1},
        EnterCase{"ToolButtonInAWindow", false, true, Qt::Key_Return, Qt::NoModifier, false, 1},
        EnterCase{"KeypadEnterInAWindow", false, false, Qt::Key_Enter, Qt::KeypadModifier, false, 1},
        EnterCase{"ToolButtonInADialog", true, true, Qt::Key_Return, Qt::NoModifier, false, 1},
        EnterCase{"PushButtonInADialog", true, false, Qt::Key_Return, Qt::NoModifier, false, 1},
        EnterCase{"HeldDownPressesOnce", false, false, Qt::Key_Return, Qt::NoModifier, true, 1},
        EnterCase{"WithAModifierPressesNothing", false, false, Qt::Key_Return, Qt::ControlModifier, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A list of 18 cards with a button each, five in view, inside a scroll area that shows
// part of the list: Tab to each button in turn brings it into view in both.
class CardList : public QWidget {
public:
    static constexpr int kCards = 18;
    static constexpr int kCardHeight = 100;

    CardList()
    {
        auto* layout = new QVBoxLayout(this);
        auto* page = new QScrollArea(this);
        page->setWidgetResizable(true);
        auto* contents = new QWidget;
        auto* contentsLayout = new QVBoxLayout(contents);
        contentsLayout->addSpacing(200); // the list starts below the page's view
        list = new QListWidget(contents);
        list->setFixedHeight(5 * kCardHeight);
        contentsLayout->addWidget(list);
        page->setWidget(contents);
        layout->addWidget(page);
        for (int i = 0; i < kCards; ++i) {
            auto* item = new QListWidgetItem(list);
            item->setSizeHint(QSize(300, kCardHeight));
            auto* card = new QWidget;
            auto* cardLayout = new QVBoxLayout(card);
            auto* button = new QPushButton(QStringLiteral("Download %1").arg(i), card);
            cardLayout->addWidget(button);
            buttons.append(button);
            list->setItemWidget(item, card);
        }
        resize(400, 400);
    }

    QListWidget* list = nullptr;
    QList<QPushButton*> buttons;
};

// Whether the whole widget shows through every widget around it up to its window.
bool wholeInView(const QWidget* widget)
{
    const QRect rect(QPoint(0, 0), widget->size());
    for (const QWidget* around = widget->parentWidget(); around; around = around->parentWidget()) {
        const QRect there(widget->mapTo(around, QPoint(0, 0)), widget->size());
        if (!around->rect().contains(there))
            return false;
        if (around->isWindow())
            break;
    }
    return !rect.isEmpty();
}

TEST(FocusInView, TabBringsEveryButtonOfAScrolledListIntoView)
{
    CardList window;
    ASSERT_NO_FATAL_FAILURE(showActive(window));
    window.list->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < CardList::kCards; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QPushButton* button = window.buttons[i];
        ASSERT_TRUE(button->hasFocus()) << "Tab did not reach card " << i;
        EXPECT_TRUE(wholeInView(button)) << "card " << i << " has the focus out of sight";
    }
    // And back up with Backtab.
    for (int i = CardList::kCards - 2; i >= 0; --i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_TRUE(window.buttons[i]->hasFocus());
        EXPECT_TRUE(wholeInView(window.buttons[i])) << "card " << i << " going back";
    }
}

// A click on a card half in view leaves the list where it is: only the keyboard's focus
// moves it.
TEST(FocusInView, AClickDoesNotScroll)
{
    CardList window;
    ASSERT_NO_FATAL_FAILURE(showActive(window));
    QPushButton* lowest = window.buttons[4];
    const int before = window.list->verticalScrollBar()->value();
    QTest::mouseClick(lowest, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(lowest->hasFocus());
    EXPECT_EQ(window.list->verticalScrollBar()->value(), before);
}

} // namespace
