#include "modal.h"

#include "ui/dialogs/MessageBox2.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using Button = QMessageBox::StandardButton;
using Buttons = QMessageBox::StandardButtons;

enum class Action { ClickOk, ClickCancel, CloseTitleBar };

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
    Buttons shown;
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
        BoxCase{"WithoutDefaultTheAcceptingButtonIsDefault", QMessageBox::Ok | QMessageBox::Cancel,
                QMessageBox::NoButton, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok,
                Action::ClickCancel, QMessageBox::Cancel},
        BoxCase{"YesNoWithoutDefaultHasNoDefault", QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton,
                QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton, Action::CloseTitleBar,
                QMessageBox::NoButton},
        BoxCase{"DefaultOutsideButtonsIsShownAndDefault", QMessageBox::Ok, QMessageBox::Save,
                QMessageBox::Ok | QMessageBox::Save, QMessageBox::Save, Action::ClickOk, QMessageBox::Ok}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
