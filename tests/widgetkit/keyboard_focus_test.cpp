#include "widgetkit/KeyboardFocus.h"
#include "widgetkit/RowWidgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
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

// A window as the program's: a navigation button and a close button around a stack
// whose page has a search field, a scan button, a list of rows that each hold an "open"
// and a "remove" button, and a pager button below the list.
class RowsWindow : public QWidget {
public:
    RowsWindow()
    {
        auto* layout = new QVBoxLayout(this);
        home = addButton(this, layout, "home");
        auto* stack = new QStackedWidget(this);
        layout->addWidget(stack);
        page = new QWidget(stack);
        stack->addWidget(page);
        auto* pageLayout = new QVBoxLayout(page);
        field = new QLineEdit(page);
        field->setObjectName("field");
        pageLayout->addWidget(field);
        scan = addButton(page, pageLayout, "scan");
        list = new QListWidget(page);
        list->setObjectName("list");
        list->setFocusPolicy(Qt::NoFocus);
        pageLayout->addWidget(list);
        pager = addButton(page, pageLayout, "pager");
        close = addButton(this, layout, "close");
        fill(3);
        resize(360, 480);
    }

    void fill(int rows)
    {
        for (int i = 0; i < rows; ++i) {
            auto* item = new QListWidgetItem(list);
            item->setSizeHint(QSize(300, 40));
            auto* row = new QWidget;
            auto* rowLayout = new QHBoxLayout(row);
            addButton(row, rowLayout, "open");
            addButton(row, rowLayout, "remove");
            rowwidgets::setRowWidget(list, item, row);
        }
    }

    QPushButton* on(int row, const char* name) const
    {
        return list->itemWidget(list->item(row))->findChild<QPushButton*>(name);
    }

    QPushButton* home = nullptr;
    QPushButton* close = nullptr;
    QWidget* page = nullptr;
    QLineEdit* field = nullptr;
    QPushButton* scan = nullptr;
    QListWidget* list = nullptr;
    QPushButton* pager = nullptr;

private:
    static QPushButton* addButton(QWidget* parent, QBoxLayout* layout, const char* name)
    {
        auto* button = new QPushButton(QString::fromLatin1(name), parent);
        button->setObjectName(name);
        layout->addWidget(button);
        return button;
    }
};

// The widget a case expects the focus on, in the window as the action left it.
using Where = std::function<QWidget*(RowsWindow&)>;

struct LeaveCase {
    const char* name;
    std::function<QWidget*(RowsWindow&)> focus;  // where the keys put it
    std::function<void(RowsWindow&)> action;     // what takes the control away
    Where expected;
    std::function<void(RowsWindow&)> comeBack;   // what brings it back, when anything
    Where returned;
};

void PrintTo(const LeaveCase& c, std::ostream* out)
{
    *out << c.name;
}

void takeRow(RowsWindow& w, int row)
{
    delete w.list->takeItem(row);
}

const LeaveCase kLeaveCases[] = {
    {"RowRemovedGoesToTheSameButtonOfTheNextRow", [](RowsWindow& w) { return w.on(1, "remove"); },
     [](RowsWindow& w) { takeRow(w, 1); }, [](RowsWindow& w) { return w.on(1, "remove"); }, nullptr, nullptr},
    {"LastRowRemovedGoesToTheRowAbove", [](RowsWindow& w) { return w.on(2, "remove"); },
     [](RowsWindow& w) { takeRow(w, 2); }, [](RowsWindow& w) { return w.on(1, "remove"); }, nullptr, nullptr},
    {"OnlyRowRemovedGoesToTheList", [](RowsWindow& w) { return w.on(0, "open"); },
     [](RowsWindow& w) {
         takeRow(w, 2);
         takeRow(w, 1);
         takeRow(w, 0);
     },
     [](RowsWindow& w) { return w.list; }, nullptr, nullptr},
    {"ListRebuiltGoesToTheRowNowAtThatPlace", [](RowsWindow& w) { return w.on(1, "remove"); },
     [](RowsWindow& w) { w.list->clear(); }, [](RowsWindow& w) { return w.list; },
     [](RowsWindow& w) { w.fill(2); }, [](RowsWindow& w) { return w.on(1, "remove"); }},
    {"ButtonHiddenOnARowThatStaysGoesToTheListAndComesBack", [](RowsWindow& w) { return w.on(0, "remove"); },
     [](RowsWindow& w) { w.on(0, "remove")->hide(); }, [](RowsWindow& w) { return w.list; },
     [](RowsWindow& w) { w.on(0, "remove")->show(); }, [](RowsWindow& w) { return w.on(0, "remove"); }},
    {"ButtonDisabledGoesToTheListAndComesBack", [](RowsWindow& w) { return w.on(1, "remove"); },
     [](RowsWindow& w) { w.on(1, "remove")->setEnabled(false); }, [](RowsWindow& w) { return w.list; },
     [](RowsWindow& w) { w.on(1, "remove")->setEnabled(true); }, [](RowsWindow& w) { return w.on(1, "remove"); }},
    {"RowDisabledGoesToTheListAndComesBack", [](RowsWindow& w) { return w.on(1, "remove"); },
     [](RowsWindow& w) { w.list->itemWidget(w.list->item(1))->setEnabled(false); },
     [](RowsWindow& w) { return w.list; },
     [](RowsWindow& w) { w.list->itemWidget(w.list->item(1))->setEnabled(true); },
     [](RowsWindow& w) { return w.on(1, "remove"); }},
    {"PageButtonDisabledGoesBackInThePageAndComesBack", [](RowsWindow& w) { return w.scan; },
     [](RowsWindow& w) { w.scan->setEnabled(false); }, [](RowsWindow& w) { return w.field; },
     [](RowsWindow& w) { w.scan->setEnabled(true); }, [](RowsWindow& w) { return w.scan; }},
    {"ButtonBelowTheListHiddenGoesToTheListNotARow", [](RowsWindow& w) { return w.pager; },
     [](RowsWindow& w) { w.pager->hide(); }, [](RowsWindow& w) { return w.list; },
     [](RowsWindow& w) { w.pager->show(); }, [](RowsWindow& w) { return w.pager; }},
    {"PageButtonHiddenGoesBackInThePageAndComesBack", [](RowsWindow& w) { return w.scan; },
     [](RowsWindow& w) { w.scan->hide(); }, [](RowsWindow& w) { return w.field; },
     [](RowsWindow& w) { w.scan->show(); }, [](RowsWindow& w) { return w.scan; }},
};

class FocusLeaves : public ::testing::TestWithParam<std::tuple<LeaveCase, bool>> {};

// The focus lands where the case says, in the page, with the ring it had, whether the
// window was active as the control went or another window was (a question the action
// asked); and it comes back to the control that returns.
TEST_P(FocusLeaves, ToANeighbourInTheSameView)
{
    const auto& [c, activeMeanwhile] = GetParam();
    RowsWindow window;
    ASSERT_NO_FATAL_FAILURE(showActive(window));
    QWidget* start = c.focus(window);
    start->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(start->hasFocus());
    ASSERT_TRUE(keyboardfocus::hasKeyboardFocus(start));

    QWidget question;
    if (!activeMeanwhile) {
        question.show();
        QApplication::setActiveWindow(&question);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&question));
    }
    c.action(window);
    QApplication::processEvents();
    if (!activeMeanwhile) {
        question.hide();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QWidget* expected = c.expected(window);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_EQ(focused, expected) << "the focus is on " << (focused ? focused->objectName().toStdString() : "nothing");
    EXPECT_TRUE(keyboardfocus::hasKeyboardFocus(focused)) << "no ring";

    if (!c.comeBack)
        return;
    c.comeBack(window);
    // A list lays its new rows out when the event loop runs.
    QWidget* returned = nullptr;
    for (int turn = 0; turn < 50 && QApplication::focusWidget() != returned; ++turn) {
        QTest::qWait(10);
        returned = c.returned(window);
    }
    EXPECT_EQ(QApplication::focusWidget(), returned) << "the focus did not come back";
    EXPECT_TRUE(keyboardfocus::hasKeyboardFocus(returned)) << "no ring once back";
}

INSTANTIATE_TEST_SUITE_P(Keyboard, FocusLeaves, ::testing::Combine(::testing::ValuesIn(kLeaveCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name)
                                    + (std::get<1>(info.param) ? "_Active" : "_Inactive");
                         });

// The focus the mouse gave leaves no ring on the neighbour; and the user who moved the
// focus on meanwhile keeps it where they put it when the control comes back.
TEST(FocusLeaves, KeepsTheMarkAndTheUsersOwnMove)
{
    RowsWindow window;
    ASSERT_NO_FATAL_FAILURE(showActive(window));
    QTest::mouseClick(window.on(0, "remove"), Qt::LeftButton);
    ASSERT_TRUE(window.on(0, "remove")->hasFocus());
    takeRow(window, 0);
    EXPECT_EQ(QApplication::focusWidget(), window.on(0, "remove"));
    EXPECT_FALSE(keyboardfocus::hasKeyboardFocus(window.on(0, "remove"))) << "a ring the mouse never asked for";

    window.scan->setFocus(Qt::TabFocusReason);
    window.scan->setEnabled(false);
    ASSERT_EQ(QApplication::focusWidget(), window.field);
    window.home->setFocus(Qt::TabFocusReason);
    window.scan->setEnabled(true);
    EXPECT_EQ(QApplication::focusWidget(), window.home) << "the focus was taken from where the user put it";
}

// A group of choices has one Tab stop, on its chosen option, chosen before the window
// shows, by the mouse or by the program; the arrow keys choose among the options.
TEST(Choices, TabStopsOnTheChosenOption)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    layout->addWidget(field);
    QList<QRadioButton*> radios;
    for (const char* name : {"tray", "exit", "ask"}) {
        radios << new QRadioButton(QString::fromLatin1(name), &window);
        layout->addWidget(radios.back());
    }
    QButtonGroup pages;
    QList<QToolButton*> tools;
    for (const char* name : {"home", "search", "downloads"}) {
        auto* tool = new QToolButton(&window);
        tool->setText(QString::fromLatin1(name));
        tool->setCheckable(true);
        pages.addButton(tool);
        layout->addWidget(tool);
        tools << tool;
    }
    auto* after = new QLineEdit(&window);
    layout->addWidget(after);
    radios[1]->setChecked(true);
    tools[0]->setChecked(true);
    ASSERT_NO_FATAL_FAILURE(showActive(window));

    const auto stopsAfterTheField = [&] {
        QList<QWidget*> stops;
        field->setFocus(Qt::TabFocusReason);
        for (int press = 0; press < 3; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            stops << QApplication::focusWidget();
        }
        return stops;
    };
    EXPECT_EQ(stopsAfterTheField(), (QList<QWidget*>{radios[1], tools[0], after}));

    QTest::mouseClick(radios[2], Qt::LeftButton);
    QTest::mouseClick(tools[2], Qt::LeftButton);
    EXPECT_EQ(stopsAfterTheField(), (QList<QWidget*>{radios[2], tools[2], after}));

    radios[0]->setChecked(true);
    tools[1]->click();
    EXPECT_EQ(stopsAfterTheField(), (QList<QWidget*>{radios[0], tools[1], after}));

    radios[0]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(radios[0], Qt::Key_Down);
    EXPECT_TRUE(radios[1]->isChecked() && radios[1]->hasFocus()) << "the arrow key did not choose the next option";
    tools[1]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tools[1], Qt::Key_Down);
    EXPECT_TRUE(tools[2]->isChecked() && tools[2]->hasFocus()) << "the arrow key did not choose the next page";
    EXPECT_EQ(stopsAfterTheField(), (QList<QWidget*>{radios[1], tools[2], after}));
}

} // namespace
