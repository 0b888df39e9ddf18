/*
 * Drives MessageBox2 through its modal loop. Each test registers an onModal callback first,
 * because exec, confirm and warning block until the box closes. The callback then reads the
 * QMessageBox inside the modal window and answers it by a click, a key or the title bar's close
 * button. Table-driven cases check which standard buttons are shown, which one is the default and
 * holds the focus, and what answer comes back; a title-bar close gives NoButton or false. The last
 * test checks that long text wraps within 640 pixels while its characters, zero-width spaces
 * aside, stay whole.
 */
#include "modal.h"

#include "ui/dialogs/MessageBox2.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Button = QMessageBox::StandardButton;
using Buttons = QMessageBox::StandardButtons;

// ClickOk and ClickCancel need that button among the shown ones, since QMessageBox::button gives
// null for a button the box lacks; the rows use ClickCancel only where Cancel is shown.
enum class Action { ClickOk, ClickCancel, CloseTitleBar };

// One row: buttons and defaultButton go to exec, and the expected fields are what the box shows
// and returns. For example, buttons Ok with default Save expects Ok|Save shown and Save as
// default, since a default not among the buttons is added to them.
struct BoxCase {
    const char* name;
    Buttons buttons;
    Button defaultButton;
    Buttons expectedShown;
    Button expectedDefault;  // NoButton: none is the default
    Action action;
    Button expectedAnswer;
};

class MessageBoxTable : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MessageBoxTable, ShowsButtonsWithTheirDefaultAndAnswersTheClick)
{
    const BoxCase& c = GetParam();
    QWidget parent;
    // Starts empty and collects one flag per button; a button that is no standard one maps to
    // NoButton, which is 0 and adds nothing.
    Buttons shown;
    // Stays NoButton when the box has no default button, which is what an expectedDefault of
    // NoButton checks.
    Button shownDefault = QMessageBox::NoButton;
    onModal([&](QWidget* modal) {
        auto* box = modal->findChild<QMessageBox*>();
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons())
            shown |= box->standardButton(b);
        if (box->defaultButton())
            shownDefault = box->standardButton(box->defaultButton());
        switch (c.action) {
        case Action::ClickOk: box->button(QMessageBox::Ok)->click(); break;
        case Action::ClickCancel: box->button(QMessageBox::Cancel)->click(); break;
        case Action::CloseTitleBar: titleBarCloseButton(modal)->click(); break;
        }
    });

    // Called after onModal: exec blocks in the box's own event loop, where the polling callback
    // finds and answers the box, so shown and shownDefault are only set once it returns.
    const Button answer = MessageBox2::exec(&parent, QStringLiteral("标题"), QStringLiteral("内容"),
                                            QMessageBox::Warning, c.buttons, c.defaultButton);
    EXPECT_EQ(shown, c.expectedShown);
    EXPECT_EQ(shownDefault, c.expectedDefault);
    EXPECT_EQ(answer, c.expectedAnswer);
}

INSTANTIATE_TEST_SUITE_P(
    MessageBoxButtons, MessageBoxTable,
    ::testing::Values(
        BoxCase{"DefaultCancelIsAddedAndClickedOkAnswersOk", QMessageBox::Ok, QMessageBox::Cancel,
                QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, Action::ClickOk, QMessageBox::Ok},
        BoxCase{"DefaultCancelClickedAnswersCancel", QMessageBox::Ok, QMessageBox::Cancel,
                QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, Action::ClickCancel,
                QMessageBox::Cancel},
        BoxCase{"TitleBarCloseAnswersNoButton", QMessageBox::Ok, QMessageBox::Cancel,
                QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, Action::CloseTitleBar,
                QMessageBox::NoButton},
        // A question whose caller names no default starts on the answer that declines.
        BoxCase{"WithoutDefaultTheDecliningButtonIsDefault", QMessageBox::Ok | QMessageBox::Cancel,
                QMessageBox::NoButton, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel,
                Action::ClickOk, QMessageBox::Ok},
        BoxCase{"YesNoWithoutDefaultStartsOnNo", QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton,
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No, Action::CloseTitleBar,
                QMessageBox::NoButton},
        BoxCase{"MessageWithOkAloneStartsOnOk", QMessageBox::Ok, QMessageBox::NoButton, QMessageBox::Ok,
                QMessageBox::Ok, Action::ClickOk, QMessageBox::Ok},
        BoxCase{"DefaultOutsideButtonsIsShownAndDefault", QMessageBox::Ok, QMessageBox::Save,
                QMessageBox::Ok | QMessageBox::Save, QMessageBox::Save, Action::ClickOk, QMessageBox::Ok}),
    [](const auto& info) { return std::string(info.param.name); });

// Enter from the keyboard: at first the default button has the focus and answers it;
// a button the user moved to answers it instead, the title bar's close button too.
enum class Focus { AtStart, Ok, Cancel, TitleBarClose };

struct KeyCase {
    const char* name;
    Buttons buttons;
    Button defaultButton;
    Focus focus;
    Button expectedAnswer;
};

class MessageBoxEnter : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MessageBoxEnter, AnswersWithTheFocusedButton)
{
    const KeyCase& c = GetParam();
    QWidget parent;
    bool startsOnDefault = false;
    onModal([&](QWidget* modal) {
        auto* box = modal->findChild<QMessageBox*>();
        // Read before any focus moves, so it records where the box starts; every row expects the
        // default there, and Cancel is the default when the caller names none.
        startsOnDefault = modal->focusWidget() == box->defaultButton();
        switch (c.focus) {
        case Focus::AtStart: break;
        case Focus::Ok: box->button(QMessageBox::Ok)->setFocus(Qt::TabFocusReason); break;
        case Focus::Cancel: box->button(QMessageBox::Cancel)->setFocus(Qt::TabFocusReason); break;
        case Focus::TitleBarClose: titleBarCloseButton(modal)->setFocus(Qt::TabFocusReason); break;
        }
        QWidget* focused = modal->focusWidget();
        // Return goes to the focused widget; the modal itself takes the key only if nothing has
        // the focus.
        QTest::keyClick(focused ? focused : modal, Qt::Key_Return);
        // Closes the box anyway after the failure so that exec returns instead of blocking the
        // test.
        if (modal->isVisible()) {
            ADD_FAILURE() << "Enter left the question up";
            titleBarCloseButton(modal)->click();
        }
    });
    const Button answer = MessageBox2::exec(&parent, QStringLiteral("提示"), QStringLiteral("确认删除【游戏】？"),
                                            QMessageBox::Warning, c.buttons, c.defaultButton);
    EXPECT_TRUE(startsOnDefault);
    EXPECT_EQ(answer, c.expectedAnswer);
}

INSTANTIATE_TEST_SUITE_P(
    Keyboard, MessageBoxEnter,
    ::testing::Values(
        KeyCase{"CancelDefaultAtStart", QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, Focus::AtStart,
                QMessageBox::Cancel},
        KeyCase{"NoDefaultNamedStartsOnCancel", QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton,
                Focus::AtStart, QMessageBox::Cancel},
        KeyCase{"OkDefaultAtStart", QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, Focus::AtStart,
                QMessageBox::Ok},
        KeyCase{"TabToOkPastTheCancelDefault", QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, Focus::Ok,
                QMessageBox::Ok},
        KeyCase{"TabToCancelPastTheOkDefault", QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok,
                Focus::Cancel, QMessageBox::Cancel},
        KeyCase{"TitleBarCloseClosesWithoutAnswer", QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton,
                Focus::TitleBarClose, QMessageBox::NoButton}),
    [](const auto& info) { return std::string(info.param.name); });

// confirm, the form every question of the program takes: Enter declines, only OK
// goes on.
TEST(MessageBoxConfirm, EnterDeclinesAndOnlyOkGoesOn)
{
    // Each row answers confirm's question one way; expected is confirm's result, true only for a
    // click on OK.
    const struct {
        const char* name;
        std::function<void(QWidget* modal, QMessageBox* box)> answer;
        bool expected;
    } cases[] = {
        {"Enter", [](QWidget* modal, QMessageBox*) { QTest::keyClick(modal->focusWidget(), Qt::Key_Return); }, false},
        {"Escape", [](QWidget* modal, QMessageBox*) { QTest::keyClick(modal->focusWidget(), Qt::Key_Escape); }, false},
        {"OK", [](QWidget*, QMessageBox* box) { box->button(QMessageBox::Ok)->click(); }, true},
        {"title bar", [](QWidget* modal, QMessageBox*) { titleBarCloseButton(modal)->click(); }, false},
    };
    // Each case gets a fresh parent and its own onModal, since the poll stops after acting once.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        onModal([&](QWidget* modal) {
            auto* box = modal->findChild<QMessageBox*>();
            ASSERT_NE(box, nullptr);
            c.answer(modal, box);
            if (modal->isVisible()) {
                ADD_FAILURE() << "the question stayed up";
                titleBarCloseButton(modal)->click();
            }
        });
        EXPECT_EQ(MessageBox2::confirm(&parent, QStringLiteral("确认删除【游戏】？")), c.expected);
    }
}

// A name from the service inside a question, or a long path: the box wraps it, however
// long, and stays narrower than a small screen. Text a line may break anyway (a path
// breaks after its slashes) is shown exactly as it stands, so that it copies whole.
TEST(MessageBoxText, ALongNameWrapsWithinTheScreen)
{
    const struct {
        QString name;
        bool shownAsItStands;
    } cases[] = {{QStringLiteral("Supercalifragilistic").repeated(16), false},
                 {QStringLiteral("超长的游戏名称").repeated(46), true},
                 {QStringLiteral("/home/player/.local/share/Orvane").repeated(8) + QStringLiteral("/orvane.db"), true}};
    for (const auto& c : cases) {
        const QString text = QStringLiteral("确认删除【%1】？").arg(c.name);
        QWidget parent;
        int width = 0;
        QString shown;
        onModal([&](QWidget* modal) {
            // Read inside the callback, while the modal is up and laid out, before it is closed.
            width = modal->width();
            shown = modal->findChild<QMessageBox*>()->text();
            titleBarCloseButton(modal)->click();
        });
        MessageBox2::warning(&parent, QStringLiteral("提示"), text);
        EXPECT_GT(width, 0);
        EXPECT_LE(width, 640) << c.name.left(10).toStdString();
        // The 320-letter word (20 letters repeated 16 times) has no place to break, so the box
        // alters it to wrap it; the Chinese name and the path can already break, so they come back
        // unchanged.
        EXPECT_EQ(shown == text, c.shownAsItStands) << c.name.left(10).toStdString();
        // The only characters the box adds are zero-width spaces (U+200B): with them removed,
        // every case reads exactly as the text passed in.
        EXPECT_EQ(shown.remove(QChar(0x200B)), text) << "the whole text is shown";
    }
}

} // namespace
